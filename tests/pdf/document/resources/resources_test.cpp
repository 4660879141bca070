/*
 * Exercises resource lookup: dictionaries written as PDF text are parsed, stored in a repository
 * under object numbers and read back as fonts, colour spaces, XObjects and graphics state
 * parameters. The fixture holds one repository per test, which Add fills and Resources reads from.
 * Entries are resolved at lookup, so an object has to be added before the lookup that needs it,
 * not before the resources are made. Write goes the other way and turns a model object into a
 * writer dictionary whose entries the tests inspect.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/object_factory.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/deferred_object.h"
#include "pdf/document/resources/device_color_spaces.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/shading_pattern.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/simple_font.h"
#include "tests/pdf/document/model/model_test_support.h"

namespace {

// Reads the one object that starts at offset 0 of the text. The repository may be null: the
// ExtGState tests parse that way, even a text that holds the reference "5 0 R".
RefPtr<TdxPDFBase> ParseObject(std::string_view text,
                               TdxPDFCustomRepository* repository = nullptr) {
  auto parser = MakeRef<TdxPDFStructureParser>(repository);
  return parser->ReadObject(ToBytes(text), 0);
}

// googletest builds a new fixture object for each test, so object numbers can be used again from
// one test to the next.
class ResourcesTest : public testing::Test {
 protected:
  // Runs before the members are destroyed, so the repository still exists while its resolved
  // objects are released.
  void TearDown() override { TdxPDFRepositoryObjects::ReleaseResolvedObjects(FRepository.get()); }

  void Add(int32_t number, std::string_view text) {
    // The text has to parse to an object, as the result is used without a null check.
    RefPtr<TdxPDFBase> object = ParseObject(text, FRepository.get());
    // The text carries no "7 0 obj" header, so the number is set by hand; references and the
    // sharing tests depend on it.
    object->SetNumber(number);
    // A stream and its dictionary count as one object, so both carry the same number.
    if (auto* stream = PDFCast<TdxPDFStream>(object.get())) stream->Dictionary()->SetNumber(number);
    FRepository->Add(number, object.get(), true);
  }

  // Resources read from the dictionary text, through the repository.
  RefPtr<TdxPDFResources> Resources(std::string_view text) {
    // Created over the repository, so that references such as 8 0 R can be followed when a name is
    // looked up.
    RefPtr<TdxPDFResources> resources = TdxPDFObject::CreateEx<TdxPDFResources>(FRepository.get());
    RefPtr<TdxPDFBase> dictionary = ParseObject(text, FRepository.get());
    resources->Read(PDFCast<TdxPDFDictionary>(dictionary.get()));
    return resources;
  }

  // Suits only objects that are written as a dictionary. For others, such as colour spaces, which
  // give an array, the cast yields null, and those tests call CreateWriterObject themselves.
  RefPtr<TdxPDFWriterDictionary> Write(TdxPDFObject* object) {
    RefPtr<TdxPDFBase> written = object->CreateWriterObject(FHelper);
    return RefPtr<TdxPDFWriterDictionary>(PDFCast<TdxPDFWriterDictionary>(written.get()));
  }

  RefPtr<TdxPDFDocumentRepository> FRepository = MakeRef<TdxPDFDocumentRepository>();
  TNumberingContext FContext;
  // Holds the address of FContext, so FContext has to stay declared before it: members are built
  // in this order and destroyed in reverse.
  TdxPDFWriterHelper FHelper{&FContext, nullptr};
};

}  // namespace

TEST_F(ResourcesTest, MissingCategoriesAndNamesGiveNothing) {
  // /ExtGState is there but empty and the other categories are absent; both cases have to give
  // null.
  RefPtr<TdxPDFResources> resources = Resources("<< /ExtGState << >> >>");
  EXPECT_EQ(resources->GetFont("F1"), nullptr);
  EXPECT_EQ(resources->GetXObject("X"), nullptr);
  EXPECT_EQ(resources->GetGraphicsStateParameters("GS"), nullptr);
  EXPECT_EQ(resources->GetProperties("MC0"), nullptr);
  // Type and ProcSet are written although the source dictionary has neither, while a category
  // without entries, here Font, is left out.
  RefPtr<TdxPDFWriterDictionary> written = Write(resources.get());
  EXPECT_FALSE(written->Contains("Font"));
  EXPECT_EQ(TdxPDFUtils::ConvertToStr(written->GetValue("Type")), "Resources");
  TdxPDFArray* procSet = written->GetArray("ProcSet");
  ASSERT_NE(procSet, nullptr);
  std::string names;
  // Each name is followed by a space, so a single comparison checks the names, their order and
  // their number.
  for (const auto& name : procSet->ElementList())
    names += TdxPDFUtils::ConvertToStr(name.get()) + " ";
  EXPECT_EQ(names, "PDF Text ImageB ImageC ImageI ");
}

TEST_F(ResourcesTest, AddedResourcesGetNamesOfTheirCategory) {
  // Object 5 is never added, yet the name FNT0 still counts as taken.
  RefPtr<TdxPDFResources> resources = Resources("<< /Font << /FNT0 5 0 R >> >>");
  auto font = TdxPDFObject::Create<TdxPDFType1Font>(nullptr);
  // FNT0 is taken by the file: the first name given is FNT1, the next FNT3.
  EXPECT_EQ(resources->AddFont(font.get()), "FNT1");
  // Adding the same font again gives it a second name instead of returning the first. The numbers
  // given are unique but not consecutive.
  EXPECT_EQ(resources->AddFont(font.get()), "FNT3");
  // Each category has its own prefix and its own numbering: these three are empty, so each starts
  // at 0 whatever the fonts have used.
  EXPECT_EQ(resources->AddGraphicsStateParameters(TdxPDFGraphicsStateParameters::Create().get()),
            "P0");
  EXPECT_EQ(resources->AddPattern(TdxPDFObject::Create<TdxPDFShadingPattern>(nullptr).get()),
            "Ptrn0");
  EXPECT_EQ(resources->AddXObject(TdxPDFObject::Create<TdxPDFXForm>(nullptr).get()), "O0");
  EXPECT_EQ(resources->GetFont("FNT3"), font.get());
  std::string name;
  // The font is now listed under two names; the reverse lookup gives the first of them.
  EXPECT_TRUE(resources->GetFonts()->TryGetName(font.get(), name));
  EXPECT_EQ(name, "FNT1");
}

TEST_F(ResourcesTest, ColourSpaceFamiliesNeedNoEntry) {
  RefPtr<TdxPDFResources> resources = Resources("<< >>");
  TdxPDFCustomColorSpace* rgb = resources->GetColorSpace("DeviceRGB");
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->GetTypeName(), "DeviceRGB");
  EXPECT_EQ(rgb->ComponentCount(), 3u);
  // Short names work as well as full ones: G gives DeviceGray and CMYK a space of four components.
  EXPECT_EQ(resources->GetColorSpace("G")->GetTypeName(), "DeviceGray");
  EXPECT_EQ(resources->GetColorSpace("CMYK")->ComponentCount(), 4u);
  // "Resources" is the type name the resources object itself is written with, not a colour space
  // family, so it must not be taken for one. CS0 is an ordinary name without an entry.
  EXPECT_EQ(resources->GetColorSpace("Resources"), nullptr);
  EXPECT_EQ(resources->GetColorSpace("CS0"), nullptr);
  std::string name;
  // Finding a family by its name adds no entry to the resources, so there is no name to give back
  // for it.
  EXPECT_FALSE(resources->TryGetColorSpaceName(rgb, name));
}

TEST_F(ResourcesTest, EntriesOfOneObjectResolveToOneModelObject) {
  Add(7, "<< /Type /ExtGState /LW 2 >>");
  Add(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  Add(9, "[/ICCBased 10 0 R]");
  Add(10, "<< /N 4 /Length 0 >>\nstream\n\nendstream");
  RefPtr<TdxPDFResources> first =
      Resources("<< /ExtGState << /A 7 0 R >> /Font << /F 8 0 R >> /ColorSpace << /C 9 0 R >> >>");
  // The names differ from those in the first dictionary while the object numbers agree, so any
  // sharing must come from the numbers.
  RefPtr<TdxPDFResources> second =
      Resources("<< /ExtGState << /B 7 0 R >> /Font << /G 8 0 R >> /ColorSpace << /D 9 0 R >> >>");
  TdxPDFGraphicsStateParameters* parameters = first->GetGraphicsStateParameters("A");
  ASSERT_NE(parameters, nullptr);
  EXPECT_EQ(parameters->LineWidth(), 2);
  // Pointers are compared, not contents: a second object with equal values would fail here.
  EXPECT_EQ(second->GetGraphicsStateParameters("B"), parameters);
  EXPECT_EQ(second->GetFont("G"), first->GetFont("F"));
  EXPECT_EQ(first->GetFont("F")->BaseFont(), "Helvetica");
  TdxPDFCustomColorSpace* icc = first->GetColorSpace("C");
  ASSERT_NE(icc, nullptr);
  // The count comes from /N 4 in the profile stream, object 10, reached through the array in
  // object 9.
  EXPECT_EQ(icc->ComponentCount(), 4u);
  EXPECT_EQ(second->GetColorSpace("D"), icc);
  // The same resources dictionary gives the same resources object.
  Add(1, "<< /Resources 11 0 R >>");
  Add(2, "<< /Resources 11 0 R >>");
  Add(11, "<< /Font << /F 8 0 R >> >>");
  // Dictionaries 1 and 2 are different objects; what they share is the reference to 11, and that
  // alone decides the result.
  EXPECT_EQ(
      TdxPDFRepositoryObjects::CreateResources(FRepository.get(), FRepository->GetDictionary(1)),
      TdxPDFRepositoryObjects::CreateResources(FRepository.get(), FRepository->GetDictionary(2)));
}

TEST_F(ResourcesTest, XObjectsAreListedOnlyByReference) {
  Add(20, "<< /Subtype /Form /BBox [0 0 1 1] /Length 0 >>\nstream\n\nendstream");
  Add(21,
      "<< /Subtype /Image /Width 2 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceGray /Length 0 "
      ">>\nstream\n\nendstream");
  RefPtr<TdxPDFResources> resources = Resources(
      "<< /XObject << /Fm 20 0 R /Im 21 0 R /Direct << /Subtype /Form /Length 0 >> /Gone 99 0 R >> "
      ">>");
  // Two of the four entries count. /Direct is a dictionary in place and not a reference, and /Gone
  // refers to object 99, which the repository does not hold.
  EXPECT_EQ(resources->GetXObjects()->Count(), 2);
  ASSERT_NE(resources->GetXObject("Fm"), nullptr);
  EXPECT_NE(resources->GetXObject("Fm")->AsXForm(), nullptr);
  auto* image = dynamic_cast<TdxPDFDocumentImage*>(resources->GetXObject("Im"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width(), 2);
  EXPECT_EQ(image->ColorSpace()->GetTypeName(), "DeviceGray");
  EXPECT_EQ(resources->GetXObject("Direct"), nullptr);
}

namespace {

// A model class whose reading fails with a platform error, as a reader of a
// short array does.
class TFailingObject : public TdxPDFObject {
 public:
  // Equals the /Subtype of object 30 below, which is how the factory comes to create this class
  // for it.
  static constexpr std::string_view ClassTypeName = "QvTestFailingObject";
  using TdxPDFObject::TdxPDFObject;

 protected:
  // Deliberately not an EdxPDFException: the test checks that the error is converted on its way to
  // the caller.
  void DoRead(TdxPDFDictionary*) override { throw std::out_of_range("List index out of bounds"); }
};

}  // namespace

TEST_F(ResourcesTest, ReadingErrorsReachTheCallerAsTheEngineError) {
  // Has to come before the lookup, since the class is chosen while the entry is being resolved.
  RegisterPDFObjectClass<TFailingObject>();
  Add(30, "<< /Subtype /QvTestFailingObject /Length 0 >>\nstream\n\nendstream");
  // Building the resources does not throw, because object 30 is read only when X is asked for.
  RefPtr<TdxPDFResources> resources = Resources("<< /XObject << /X 30 0 R >> >>");
  EXPECT_THROW(resources->GetXObject("X"), EdxPDFException);
  // The entry stays and is tried again.
  EXPECT_THROW(resources->GetXObject("X"), EdxPDFException);
  // The registration is not tied to this fixture, so it is taken back for the tests that follow.
  // EXPECT_THROW does not leave the test on failure, so this line is still reached.
  UnregisterPDFObjectClass(PDFObjectClassOf<TFailingObject>());
}

TEST_F(ResourcesTest, LookupsFallBackToTheParentResources) {
  struct TChildResources : TdxPDFResources {
    using TdxPDFResources::TdxPDFResources;
    // The lookup asks this for the next resources to search when its own have no such entry.
    TdxPDFResources* GetParentResources() override { return FParentResources; }
    // Does not own the parent; the test keeps it alive through its own RefPtr. A RefPtr here would
    // make the self-reference below a cycle that is never freed.
    TdxPDFResources* FParentResources = nullptr;
  };
  RefPtr<TdxPDFResources> parent = Resources("<< /ExtGState << /GS << /CA 0.5 >> >> >>");
  // Never read from a dictionary, so it has no entries and what it finds comes from the parent.
  RefPtr<TChildResources> child = TdxPDFObject::Create<TChildResources>(nullptr);
  child->FParentResources = parent.get();
  EXPECT_EQ(child->GetGraphicsStateParameters("GS"), parent->GetGraphicsStateParameters("GS"));
  // A parent chain that leads back to itself ends.
  child->FParentResources = child.get();
  // The child is its own parent here. The search has to notice that and give null instead of
  // recursing without end.
  EXPECT_EQ(child->GetGraphicsStateParameters("GS"), nullptr);
}

TEST_F(ResourcesTest, PackKeepsResourcesOthersHold) {
  RefPtr<TdxPDFResources> resources = Resources("<< /ExtGState << /GS << /CA 0.5 >> >> >>");
  // A raw pointer, good for comparing only until the second Pack, which may free the list.
  TdxPDFGraphicsStateParametersList* list = resources->GetGraphicsStateParametersList();
  resources->AddGraphicsStateParameters(TdxPDFGraphicsStateParameters::Create().get());
  // A second holder of the same object: while it exists, Pack has to leave the lists alone.
  RefPtr<TdxPDFResources> second = resources;
  resources->Pack();
  EXPECT_EQ(resources->GetGraphicsStateParametersList(), list);
  // With this reference gone the test's own is the last one, so the next Pack may let the lists
  // go.
  second = nullptr;
  resources->Pack();
  // Read again from the dictionary: what the program added is gone.
  EXPECT_EQ(resources->GetGraphicsStateParametersList()->Count(), 1);
}

TEST_F(ResourcesTest, ConcurrentFirstLookupsSeeOneCompleteList) {
  std::string fonts;
  // Two hundred entries make filling the list take long enough for threads to meet in the middle
  // of it.
  for (int i = 0; i < 200; ++i)
    fonts +=
        "/F" + std::to_string(i) + " << /Subtype /Type1 /BaseFont /B" + std::to_string(i) + " >> ";
  // Only the first lookup fills the list, so each round needs new resources to give the race
  // another chance.
  for (int round = 0; round < 20; ++round) {
    RefPtr<TdxPDFResources> resources = Resources("<< /Font << " + fonts + ">> >>");
    std::vector<TdxPDFCustomFont*> found(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot and the vector is not resized meanwhile, so the results
    // need no lock. The index is captured by value because the loop goes on changing it.
    for (size_t t = 0; t < found.size(); ++t)
      threads.emplace_back([&, t] {
        // Every thread asks for the last entry: a half-filled list would miss it.
        found[t] = resources->GetFont("F199");
      });
    // All threads are joined before the results are read, which makes their writes visible here.
    for (auto& thread : threads) thread.join();
    for (TdxPDFCustomFont* font : found) {
      ASSERT_NE(font, nullptr);
      // Equal pointers show that one font was made, not one for each thread.
      EXPECT_EQ(font, found[0]);
    }
  }
}

TEST_F(ResourcesTest, ColourSpaceArraysAndReferences) {
  Add(40, "[/Pattern /DeviceRGB]");
  // The underlying space is the array itself, so following it blindly would never end.
  Add(41, "[/Pattern 41 0 R]");
  auto create = [&](std::string_view text) {
    RefPtr<TdxPDFBase> raw = ParseObject(text, FRepository.get());
    return TdxPDFRepositoryObjects::CreateColorSpace(FRepository.get(), raw.get(), nullptr,
                                                     nullptr);
  };
  RefPtr<TdxPDFCustomColorSpace> pattern = create("40 0 R");
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern->GetTypeName(), "Pattern");
  ASSERT_NE(pattern->AlternateColorSpace(), nullptr);
  EXPECT_EQ(pattern->AlternateColorSpace()->GetTypeName(), "DeviceRGB");
  // A second request for object 40 gives the same colour space, compared by pointer.
  EXPECT_EQ(create("40 0 R"), pattern);
  // A colour space that names itself ends.
  EXPECT_NE(create("41 0 R"), nullptr);
  // The highest index is 1, so the table holds two colours of three bytes each, 000000 and FFFFFF.
  // A sample is a single index, hence one component and not the three of DeviceRGB.
  EXPECT_EQ(create("[/Indexed /DeviceRGB 1 <000000FFFFFF>]")->ComponentCount(), 1u);
  // The count follows the three names, not the four components of DeviceCMYK. Object 5 is not in
  // the repository, and the space is created all the same.
  EXPECT_EQ(create("[/DeviceN [/A /B /C] /DeviceCMYK 5 0 R]")->ComponentCount(), 3u);
  // Three inputs that give null and do not throw: an unknown family, an array that does not start
  // with a name, and an object that is no colour space.
  EXPECT_EQ(create("[/NoSuchFamily]"), nullptr);
  EXPECT_EQ(create("[1 2]"), nullptr);
  EXPECT_EQ(create("<< /N 3 >>"), nullptr);
}

TEST_F(ResourcesTest, ColourSpacesAreWrittenAsArrays) {
  RefPtr<TdxPDFCustomColorSpace> gray =
      TdxPDFRepositoryObjects::CreateFamilyColorSpace("DeviceGray", nullptr);
  // Even a family without parameters is written as an array, here of one element.
  RefPtr<TdxPDFBase> written = gray->CreateWriterObject(FHelper);
  auto* array = PDFCast<TdxPDFArray>(written.get());
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(TdxPDFUtils::ConvertToStr(array->GetElement(0)), "DeviceGray");
  // Between the Begin and End calls the short name is written, G in place of DeviceGray, as inline
  // images allow.
  gray->BeginInlineWriting();
  written = gray->CreateWriterObject(FHelper);
  EXPECT_EQ(TdxPDFUtils::ConvertToStr(PDFCast<TdxPDFArray>(written.get())->GetElement(0)), "G");
  gray->EndInlineWriting();
  auto dictionary = FHelper.CreateDictionary();
  // A colour space has no dictionary form, so writing it into one is an error.
  EXPECT_THROW(gray->Write(FHelper, *dictionary), EdxPDFException);
  RefPtr<TdxPDFBase> raw = ParseObject("[/Indexed /DeviceRGB 1 <000000FFFFFF>]");
  RefPtr<TdxPDFCustomColorSpace> indexed =
      TdxPDFRepositoryObjects::CreateColorSpace(nullptr, raw.get(), nullptr, nullptr);
  written = indexed->CreateWriterObject(FHelper);
  // The family name, the base space, the highest index and the colour table.
  EXPECT_EQ(PDFCast<TdxPDFArray>(written.get())->Count(), 4);
}

TEST_F(ResourcesTest, DeferredEntriesThatDoNotResolveAreRetried) {
  RefPtr<TdxPDFResources> resources = Resources("<< /Font << /F 50 0 R >> >>");
  // Object 50 does not exist yet. The null answer must not be remembered, or the lookup after Add
  // would fail too.
  EXPECT_EQ(resources->GetFont("F"), nullptr);
  Add(50, "<< /Subtype /TrueType /BaseFont /Late >>");
  ASSERT_NE(resources->GetFont("F"), nullptr);
  EXPECT_EQ(resources->GetFont("F")->BaseFont(), "Late");
}

// ExtGState parameters

namespace {

// Needs no fixture: the text is parsed without a repository, and the parameters are returned after
// the parsed dictionary's local reference has ended.
RefPtr<TdxPDFGraphicsStateParameters> ReadParameters(std::string_view text) {
  RefPtr<TdxPDFBase> dictionary = ParseObject(text);
  auto parameters = TdxPDFGraphicsStateParameters::Create();
  parameters->Read(PDFCast<TdxPDFDictionary>(dictionary.get()));
  return parameters;
}

}  // namespace

TEST_F(ResourcesTest, ExtGStateReadsAndWritesWhatItCarries) {
  // Mixes values that are taken, /LW and the dash pattern [3 2] with phase 1, with two that are
  // not valid: the blend mode Foo and the cap style 9.
  auto parameters = ReadParameters("<< /LW 0.5 /BM /Foo /D [[3 2] 1] /LC 9 >>");
  EXPECT_EQ(parameters->LineWidth(), 0.5);
  EXPECT_TRUE(parameters->IsAssigned(TdxPDFGraphicsStateParameters::gspLineWidth));
  EXPECT_EQ(parameters->BlendMode(), bmNormal);
  ASSERT_NE(parameters->LineStyle(), nullptr);
  EXPECT_EQ(parameters->LineStyle()->Pattern(), (std::vector<double>{3, 2}));
  // A cap style outside the three is not taken.
  EXPECT_FALSE(parameters->IsAssigned(TdxPDFGraphicsStateParameters::gspLineCapStyle));
  RefPtr<TdxPDFWriterDictionary> written = Write(parameters.get());
  EXPECT_EQ(written->GetDouble("LW"), 0.5);
  // The unknown blend mode was read as Normal and is written as such; the name Foo does not
  // survive.
  EXPECT_EQ(TdxPDFUtils::ConvertToStr(written->GetValue("BM")), "Normal");
  EXPECT_FALSE(written->Contains("CA"));
  EXPECT_FALSE(written->Contains("LC"));
  // One string among the dash lengths is enough for the whole line style to be left unassigned.
  auto defaults = ReadParameters("<< /CA 0.5 /D [[3 (x)] 0] >>");
  EXPECT_EQ(defaults->LineWidth(), 1.0);
  EXPECT_FALSE(defaults->IsAssigned(TdxPDFGraphicsStateParameters::gspLineStyle));
  // LineWidth answers 1.0 by default, but a value that was never assigned is not written.
  EXPECT_FALSE(Write(defaults.get())->Contains("LW"));
}

TEST_F(ResourcesTest, SoftMasksChangeTheStateAsTheirKindSays) {
  auto state = TdxPDFGraphicsStateParameters::Create();
  auto none = ReadParameters("<< /SMask /None >>");
  // The first /None counts as a change on a new state; the same again does not.
  state->Assign(*none, true);
  EXPECT_TRUE(state->IsSoftMaskChanged());
  state->Assign(*none, true);
  EXPECT_FALSE(state->IsSoftMaskChanged());
  auto luminosity = ReadParameters("<< /SMask << /S /Luminosity /G 5 0 R >> >>");
  ASSERT_NE(luminosity->SoftMask(), nullptr);
  EXPECT_EQ(luminosity->SoftMask()->GetMaskTypeName(), "Luminosity");
  state->Assign(*luminosity, true);
  EXPECT_TRUE(state->IsSoftMaskChanged());
  // Unlike /None, a luminosity mask counts as a change each time it is assigned, even when it is
  // the same one.
  state->Assign(*luminosity, true);
  EXPECT_TRUE(state->IsSoftMaskChanged());
  // The empty mask is written as the bare name.
  RefPtr<TdxPDFBase> written = none->SoftMask()->CreateWriterObject(FHelper);
  EXPECT_EQ(written->ObjectType(), otName);
}

TEST_F(ResourcesTest, ApplyingOnlyAssignedValues) {
  auto state = TdxPDFGraphicsStateParameters::Create();
  state->SetLineWidth(4);
  // With true, only what the source assigns is copied: the alpha becomes 0.5, while the width
  // stays 4 although the source would answer 1.0.
  state->Assign(*ReadParameters("<< /CA 0.5 >>"), true);
  EXPECT_EQ(state->StrokingColorAlpha(), 0.5);
  EXPECT_EQ(state->NonStrokingColorAlpha(), 1.0);
  EXPECT_EQ(state->LineWidth(), 4);
  // With false, unassigned values are copied too, so an empty source puts everything checked here
  // back to its default.
  state->Assign(*TdxPDFGraphicsStateParameters::Create(), false);
  EXPECT_EQ(state->StrokingColorAlpha(), 1.0);
  EXPECT_EQ(state->LineWidth(), 1.0);
  // Numbers are compared with a tolerance: a difference of 0.0002 passes and one of 0.01 does not.
  EXPECT_TRUE(ReadParameters("<< /LW 2 >>")->Equals(ReadParameters("<< /LW 2.0002 >>").get()));
  EXPECT_FALSE(ReadParameters("<< /LW 2 >>")->Equals(ReadParameters("<< /LW 2.01 >>").get()));
}
