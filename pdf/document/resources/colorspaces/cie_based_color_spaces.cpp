/*
 * Implements the CalGray, CalRGB and Lab colour spaces. ReadFromArray finds the parameter
 * dictionary and calls the virtual ReadParameters, in which each kind first lets the base read the
 * white and black points and then reads its own entries; WriteParameters follows the same pattern.
 * Transform works from these members: CalRGB and Lab compute XYZ and leave the device conversion
 * to TdxPDFColor::GetComponents, while CalGray derives a grey level directly.
 */
#include "pdf/document/resources/colorspaces/cie_based_color_spaces.h"

#include <algorithm>
#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/repository_objects.h"

namespace {

// Written so that NaN fails the first comparison and becomes 0.
double Clip01(double value) {
  return value > 0 ? (value < 1 ? value : 1) : 0;
}

// A quotient that is 0 where the white and black points coincide.
double SafeDivide(double numerator, double denominator) {
  return denominator == 0 ? 0 : numerator / denominator;
}

RefPtr<TdxPDFArray> NumbersArray(std::initializer_list<double> values) {
  return MakeRef<TdxPDFArray>(std::vector<double>(values));
}

}  // namespace

TdxPDFCIEColor TdxPDFCIEColor::Create(const std::vector<double>& values) {
  // Any length but three, including the empty list of an absent entry, gives the default colour.
  if (values.size() != 3) return {};
  return {std::max(values[0], 0.0), std::max(values[1], 0.0), std::max(values[2], 0.0)};
}

TdxPDFGamma TdxPDFGamma::Create(const std::vector<double>& values) {
  if (values.size() != 3) return {};
  return {values[0], values[1], values[2]};
}

TdxPDFColorSpaceMatrix TdxPDFColorSpaceMatrix::Create(const std::vector<double>& values) {
  TdxPDFColorSpaceMatrix matrix;
  // The matrix keeps its default values unless there are exactly nine numbers.
  if (values.size() == 9) std::copy(values.begin(), values.end(), matrix.FValues.begin());
  return matrix;
}

std::vector<double> TdxPDFCIEBasedColorSpace::ReadNumbers(TdxPDFDictionary* dictionary,
                                                          std::string_view key) const {
  TdxPDFDocumentRepository* repository = GetRepository();
  auto* array =
      PDFCast<TdxPDFArray>(TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue(key)));
  std::vector<double> values;
  // An absent entry and one that is no array look the same to the caller: an empty list, from
  // which the Create functions make defaults. The array and its elements are each resolved, so
  // either may be an indirect reference.
  if (!array) return values;
  for (const auto& element : array->ElementList())
    values.push_back(
        TdxPDFUtils::ConvertToDouble(TdxPDFRepositoryObjects::Resolve(repository, element.get())));
  return values;
}

void TdxPDFCIEBasedColorSpace::ReadFromArray(TdxPDFArray* array) {
  if (!array || array->Count() != 2) TdxPDFUtils::Abort();
  TdxPDFDocumentRepository* repository = GetRepository();
  TdxPDFBase* parameters = TdxPDFRepositoryObjects::Resolve(repository, array->GetElement(1));
  if (!parameters) TdxPDFUtils::Abort();
  // The second element may itself be a name and dictionary pair; the dictionary is then taken from
  // inside it.
  if (auto* inner = PDFCast<TdxPDFArray>(parameters)) {
    if (inner->Count() != 2) TdxPDFUtils::RaiseTestException("Incorrect array value count");
    parameters = TdxPDFRepositoryObjects::Resolve(repository, inner->GetElement(1));
  }
  if (auto* dictionary = PDFCast<TdxPDFDictionary>(parameters)) ReadParameters(dictionary);
}

void TdxPDFCIEBasedColorSpace::ReadParameters(TdxPDFDictionary* dictionary) {
  if (!dictionary->Contains("WhitePoint")) TdxPDFUtils::Abort();
  FWhitePoint = TdxPDFCIEColor::Create(ReadNumbers(dictionary, "WhitePoint"));
  // Y must be exactly 1. The negated comparisons also turn down NaN, which std::max in Create lets
  // through.
  if (!(FWhitePoint.X > 0) || FWhitePoint.Y != 1 || !(FWhitePoint.Z > 0)) TdxPDFUtils::Abort();
  FBlackPoint = TdxPDFCIEColor::Create(ReadNumbers(dictionary, "BlackPoint"));
}

void TdxPDFCIEBasedColorSpace::WriteParameters(TdxPDFWriterDictionary& dictionary) const {
  dictionary.Add("WhitePoint", NumbersArray({FWhitePoint.X, FWhitePoint.Y, FWhitePoint.Z}));
  dictionary.Add("BlackPoint", NumbersArray({FBlackPoint.X, FBlackPoint.Y, FBlackPoint.Z}));
}

void TdxPDFCIEBasedColorSpace::WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) {
  // The name has to go first, since ReadFromArray expects the parameters as element 1.
  TdxPDFCustomColorSpace::WriteToArray(helper, array);
  RefPtr<TdxPDFWriterDictionary> dictionary = helper.CreateDictionary();
  WriteParameters(*dictionary);
  array.Add(dictionary);
}

TdxPDFCalGrayColorSpace::TdxPDFCalGrayColorSpace(TdxPDFObject* parent)
    : TdxPDFCIEBasedColorSpace(parent) {
  FComponentCount = 1;
}

void TdxPDFCalGrayColorSpace::ReadParameters(TdxPDFDictionary* dictionary) {
  TdxPDFCIEBasedColorSpace::ReadParameters(dictionary);
  std::vector<double> gamma = {TdxPDFUtils::ConvertToDouble(
      TdxPDFRepositoryObjects::Resolve(GetRepository(), dictionary->GetValue("Gamma")))};
  // An absent Gamma means 1, whatever the conversion above made of it; a negative one is raised to
  // 0.
  FGammaValue = dictionary->Contains("Gamma") ? std::max(gamma[0], 0.0) : 1;
}

void TdxPDFCalGrayColorSpace::WriteParameters(TdxPDFWriterDictionary& dictionary) const {
  TdxPDFCIEBasedColorSpace::WriteParameters(dictionary);
  dictionary.Add("Gamma", FGammaValue);
}

std::vector<double> TdxPDFCalGrayColorSpace::Transform(
    const std::vector<double>& components) const {
  double a = components.empty() ? 0 : Clip01(components[0]);
  // The component, raised to gamma, moves Y from the black point to the white point.
  double y = FBlackPoint.Y + std::pow(a, FGammaValue) * (FWhitePoint.Y - FBlackPoint.Y);
  // CIE lightness, from 0 to 100, serves as the grey level. With gamma 1 and a black point of 0, a
  // component of 0.5 gives 76.07 and so a grey of about 0.76. For Y below about 0.0026 the formula
  // turns negative, hence the floor at 0.
  double lightness = 116 * std::cbrt(y) - 16;
  if (!(lightness > 0)) lightness = 0;
  double value = Clip01(lightness / 100);
  return {value, value, value};
}

TdxPDFCalRGBColorSpace::TdxPDFCalRGBColorSpace(TdxPDFObject* parent)
    : TdxPDFCIEBasedColorSpace(parent) {
  FComponentCount = 3;
}

void TdxPDFCalRGBColorSpace::ReadParameters(TdxPDFDictionary* dictionary) {
  TdxPDFCIEBasedColorSpace::ReadParameters(dictionary);
  FGamma = TdxPDFGamma::Create(ReadNumbers(dictionary, "Gamma"));
  FMatrix = TdxPDFColorSpaceMatrix::Create(ReadNumbers(dictionary, "Matrix"));
}

void TdxPDFCalRGBColorSpace::WriteParameters(TdxPDFWriterDictionary& dictionary) const {
  TdxPDFCIEBasedColorSpace::WriteParameters(dictionary);
  // Default gamma and identity matrix are left out; reading an absent Gamma gives the default
  // again.
  if (!FGamma.IsDefault())
    dictionary.Add("Gamma", NumbersArray({FGamma.FRed, FGamma.FGreen, FGamma.FBlue}));
  if (!FMatrix.IsIdentity())
    dictionary.Add("Matrix", MakeRef<TdxPDFArray>(std::vector<double>(FMatrix.FValues.begin(),
                                                                      FMatrix.FValues.end())));
}

std::vector<double> TdxPDFCalRGBColorSpace::Transform(const std::vector<double>& components) const {
  double abc[3] = {0, 0, 0};
  // Missing components count as 0 and surplus ones are ignored.
  for (size_t i = 0; i < 3 && i < components.size(); ++i) abc[i] = Clip01(components[i]);
  double a = std::pow(abc[0], FGamma.FRed);
  double b = std::pow(abc[1], FGamma.FGreen);
  double c = std::pow(abc[2], FGamma.FBlue);
  const auto& m = FMatrix.FValues;
  if (!FMatrix.IsIdentity()) {
    // The matrix is stored by component: its first three numbers are the X, Y and Z of A alone,
    // the next three those of B, then C.
    double x = m[0] * a + m[3] * b + m[6] * c;
    double y = m[1] * a + m[4] * b + m[7] * c;
    double z = m[2] * a + m[5] * b + m[8] * c;
    return TdxPDFColor::GetComponents(x, y, z, FWhitePoint.Z);
  }
  // No matrix: the components are sRGB, linearised and taken through XYZ
  // with the black point removed, so that white stays white.
  auto linear = [](double v) {
    return v > 0.04045 ? std::pow((v + 0.055) / 1.055, 2.4) : v / 12.92;
  };
  // Applied on top of the gamma above; 0.5 becomes about 0.214.
  a = linear(a);
  b = linear(b);
  c = linear(c);
  // These are the sums of the X and Z coefficients below, and the Y coefficients add up to 1. Full
  // red, green and blue therefore give exactly this white whatever the black point is, so the
  // coefficients, these constants and the 1.089 passed at the end must change together.
  constexpr double kWhiteX = 0.9505, kWhiteZ = 1.089;
  double x =
      SafeDivide(0.4124 * a + 0.3576 * b + 0.1805 * c - FBlackPoint.X, kWhiteX - FBlackPoint.X) *
      kWhiteX;
  double y = SafeDivide(0.2126 * a + 0.7152 * b + 0.0722 * c - FBlackPoint.Y, 1 - FBlackPoint.Y);
  double z =
      SafeDivide(0.0193 * a + 0.1192 * b + 0.9505 * c - FBlackPoint.Z, kWhiteZ - FBlackPoint.Z) *
      kWhiteZ;
  // Colours darker than the black point come out negative after the subtraction and are held at 0.
  return TdxPDFColor::GetComponents(std::max(x, 0.0), std::max(y, 0.0), std::max(z, 0.0), 1.089);
}

TdxPDFLabColorSpace::TdxPDFLabColorSpace(TdxPDFObject* parent) : TdxPDFCIEBasedColorSpace(parent) {
  FComponentCount = 3;
}

void TdxPDFLabColorSpace::ReadParameters(TdxPDFDictionary* dictionary) {
  TdxPDFCIEBasedColorSpace::ReadParameters(dictionary);
  std::vector<double> range = ReadNumbers(dictionary, "Range");
  if (range.size() == 4) {
    // Transform passes these bounds to std::clamp, which requires the lower one first.
    if (range[0] > range[1] || range[2] > range[3]) TdxPDFUtils::Abort();
    FRangeA = {range[0], range[1]};
    FRangeB = {range[2], range[3]};
  }
}

void TdxPDFLabColorSpace::WriteParameters(TdxPDFWriterDictionary& dictionary) const {
  TdxPDFCIEBasedColorSpace::WriteParameters(dictionary);
  dictionary.Add("Range", NumbersArray({FRangeA.Min, FRangeA.Max, FRangeB.Min, FRangeB.Max}));
}

std::vector<TdxDoubleRange> TdxPDFLabColorSpace::CreateDefaultDecodeArray(int) const {
  // Lab components are not fractions: L runs from 0 to 100, and a and b over the ranges that
  // Transform clamps to.
  return {{0, 100}, FRangeA, FRangeB};
}

std::vector<double> TdxPDFLabColorSpace::Transform(const std::vector<double>& components) const {
  double lab[3] = {0, 0, 0};
  for (size_t i = 0; i < 3 && i < components.size(); ++i) lab[i] = components[i];
  // std::clamp would hand NaN through, so it is replaced by 0 first; for a and b that 0 is then
  // still moved into the range.
  double l = std::clamp(std::isnan(lab[0]) ? 0 : lab[0], 0.0, 100.0);
  double a = std::clamp(std::isnan(lab[1]) ? 0 : lab[1], FRangeA.Min, FRangeA.Max);
  double b = std::clamp(std::isnan(lab[2]) ? 0 : lab[2], FRangeB.Min, FRangeB.Max);
  // L of 50 gives 0.569, whose cube puts Y at about 0.184 of the way from black to white. L of 0
  // gives 0.1379, where the linear branch of g is 0, which is the black point itself.
  double fy = (l + 16) / 116;
  double fx = fy + a / 500;
  double fz = fy - b / 200;
  auto g = [](double t) {
    // The cube and the straight line meet at the threshold, both at about 0.00886, so there is no
    // step between dark and light tones.
    return t >= 0.20689655172413793 ? t * t * t : (t - 0.13793103448275862) * 108 / 841;
  };
  double x = FBlackPoint.X + g(fx) * (FWhitePoint.X - FBlackPoint.X);
  double y = FBlackPoint.Y + g(fy) * (FWhitePoint.Y - FBlackPoint.Y);
  double z = FBlackPoint.Z + g(fz) * (FWhitePoint.Z - FBlackPoint.Z);
  return TdxPDFColor::GetComponents(x, y, z, FWhitePoint.Z);
}
