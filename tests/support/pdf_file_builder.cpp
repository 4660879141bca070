/*
 * Assembles a PDF as text in FBody and notes where its objects start, so that the cross-reference
 * data can be written from those notes. AddObject and the stream variants append bytes and push
 * entries to FSection. EndSection turns the pending entries into a table, a stream or both, writes
 * startxref and clears them. Adding more objects and calling it again makes an incremental update,
 * chained through FLastSection. Objects added after the last EndSection stay unlisted, so a
 * section has to close the file.
 */
#include "tests/support/pdf_file_builder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

std::string Padded(int64_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
  return text;
}

// Writes the low width bytes, highest first: 300 in four bytes is 00 00 01 2C. Higher bits are
// dropped.
void PutBigEndian(std::string& out, int64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

TPdfFileBuilder::TPdfFileBuilder(const std::string& version) {
  // The comment of bytes above 127 tells other programs that the file is binary. FBody starts at
  // the header, so its size is directly the offset of whatever is appended next.
  FBody = "%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n";
}

std::string TPdfFileBuilder::Deflate(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("compress2 failed");
  // compress2 has replaced the upper bound in size with the real length.
  out.resize(size);
  return out;
}

int64_t TPdfFileBuilder::AddObject(int number, const std::string& body, int generation) {
  int64_t offset = static_cast<int64_t>(FBody.size());
  FBody +=
      std::to_string(number) + " " + std::to_string(generation) + " obj\n" + body + "\nendobj\n";
  // The -1 marks an object that stands in the file itself and not in an object stream.
  FSection.push_back({number, generation, offset, -1, 0});
  // A number added again in a later revision overwrites its offset here, so OffsetOf reports the
  // newest copy.
  FOffsets[number] = offset;
  FMaxNumber = std::max(FMaxNumber, number);
  return offset;
}

int64_t TPdfFileBuilder::AddStream(int number, const std::string& entries, const std::string& data,
                                   int generation) {
  return AddObject(number,
                   "<< /Length " + std::to_string(data.size()) + " " + entries + " >>\nstream\n" +
                       data + "\nendstream",
                   generation);
}

int64_t TPdfFileBuilder::AddFlateStream(int number, const std::string& entries,
                                        const std::string& data) {
  return AddStream(number, "/Filter /FlateDecode " + entries, Deflate(data));
}

int64_t TPdfFileBuilder::AddObjectStream(int number,
                                         const std::vector<std::pair<int, std::string>>& objects,
                                         bool compress) {
  std::string header, bodies;
  for (const auto& [objectNumber, body] : objects) {
    // Offsets count from /First, the end of the header. Objects 7 "<<>>" and 8 "[1]" give the
    // header "7 0 8 5 " and /First 8, as the first body takes five bytes with its newline.
    header += std::to_string(objectNumber) + " " + std::to_string(bodies.size()) + " ";
    bodies += body + "\n";
  }
  std::string data = header + bodies;
  std::string entries = "/Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                        std::to_string(header.size());
  int64_t offset =
      compress ? AddFlateStream(number, entries, data) : AddStream(number, entries, data);
  int index = 0;
  for (const auto& object : objects) {
    // Members get no FOffsets entry, having no offset of their own in the file; OffsetOf gives -1
    // unless the number was also written as a plain object.
    FSection.push_back({object.first, 0, 0, number, index++});
    FMaxNumber = std::max(FMaxNumber, object.first);
  }
  return offset;
}

int64_t TPdfFileBuilder::OffsetOf(int number) const {
  auto it = FOffsets.find(number);
  return it == FOffsets.end() ? -1 : it->second;
}

std::string TPdfFileBuilder::TableText(const std::vector<TEntry>& entries, bool first,
                                       bool freeCompressed, int64_t shift) const {
  // The map sorts by number, as subsections need, and lets a later entry for a number replace an
  // earlier one. Every line must be exactly 20 bytes, since readers may seek to an entry by its
  // index.
  std::map<int, std::string> lines;
  if (first) lines[0] = "0000000000 65535 f \n";
  for (const TEntry& entry : entries) {
    if (entry.StreamNumber == kFree) {
      lines[entry.Number] = "0000000000 " + Padded(entry.Generation, 5) + " f \n";
      continue;
    }
    if (entry.StreamNumber >= 0) {
      if (freeCompressed) lines[entry.Number] = "0000000000 00000 f \n";
      continue;
    }
    lines[entry.Number] =
        Padded(entry.Offset + shift, 10) + " " + Padded(entry.Generation, 5) + " n \n";
  }
  std::string text = "xref\n";
  for (auto it = lines.begin(); it != lines.end();) {
    auto end = it;
    int count = 0;
    // Takes a run of consecutive numbers as one subsection: 0, 1, 2, 5 become "0 3" and "5 1".
    while (end != lines.end() && end->first == it->first + count) {
      ++end;
      ++count;
    }
    text += std::to_string(it->first) + " " + std::to_string(count) + "\n";
    for (; it != end; ++it) text += it->second;
  }
  return text;
}

// Makes the uncompressed rows of seven bytes that /W [1 4 2] describes: type, then offset or
// stream number, then generation or index. Also fills index with the runs of numbers and size with
// the highest number plus one.
std::string TPdfFileBuilder::StreamRows(const std::vector<TEntry>& entries, bool first,
                                        int64_t shift, bool predictor, std::string& index,
                                        int& size) const {
  std::map<int, TEntry> rows;
  if (first) rows[0] = {0, 65535, 0, kFreeHead, 0};
  for (const TEntry& entry : entries) rows[entry.Number] = entry;
  std::string data;
  std::string previous(7, '\0');
  index.clear();
  size = 0;
  for (auto it = rows.begin(); it != rows.end();) {
    auto end = it;
    int count = 0;
    while (end != rows.end() && end->first == it->first + count) {
      ++end;
      ++count;
    }
    index += std::to_string(it->first) + " " + std::to_string(count) + " ";
    for (; it != end; ++it) {
      const TEntry& entry = it->second;
      std::string row;
      if (entry.StreamNumber == kFreeHead || entry.StreamNumber == kFree) {
        row.push_back(0);
        PutBigEndian(row, 0, 4);
        PutBigEndian(row, entry.Generation, 2);
      } else if (entry.StreamNumber >= 0) {
        row.push_back(2);
        PutBigEndian(row, entry.StreamNumber, 4);
        PutBigEndian(row, entry.Index, 2);
      } else {
        row.push_back(1);
        PutBigEndian(row, entry.Offset + shift, 4);
        PutBigEndian(row, entry.Generation, 2);
      }
      size = std::max(size, entry.Number + 1);
      if (predictor) {
        // The tag byte comes on top of the seven /Columns. The differences wrap modulo 256, and
        // the first row is taken against zeros: a row that differs from the one above in one byte,
        // 4F after 0F, becomes zeros and 40.
        data.push_back(2);  // PNG Up
        for (size_t i = 0; i < row.size(); ++i)
          data.push_back(
              static_cast<char>(static_cast<uint8_t>(row[i]) - static_cast<uint8_t>(previous[i])));
        previous = row;
      } else {
        data += row;
      }
    }
  }
  return data;
}

int64_t TPdfFileBuilder::EndSection(const TSectionOptions& options) {
  const bool first = FLastSection < 0;
  const int64_t shift = options.CountJunk ? static_cast<int64_t>(FJunk.size()) : 0;
  // FLastSection is kept without the junk, so the shift of the present section is added here.
  std::string previous = first ? std::string() : " /Prev " + std::to_string(FLastSection + shift);
  std::vector<TEntry> entries = FSection;
  int64_t section = 0;
  std::string hidden;

  if (options.Kind == skStream || options.Kind == skHybrid) {
    std::vector<TEntry> rows = entries;
    if (options.Kind == skHybrid) {
      // The hidden stream lists what the table leaves out: the compressed objects.
      rows.erase(std::remove_if(rows.begin(), rows.end(),
                                [](const TEntry& e) { return e.StreamNumber < 0; }),
                 rows.end());
    }
    int number = options.StreamNumber ? options.StreamNumber : FMaxNumber + 1;
    FMaxNumber = std::max(FMaxNumber, number);
    int64_t offset = static_cast<int64_t>(FBody.size());
    // The stream lists itself too, so its offset is taken before its bytes are appended.
    if (options.Kind == skStream) rows.push_back({number, 0, offset, -1, 0});
    std::string index;
    int size = 0;
    std::string data =
        StreamRows(rows, first && options.Kind == skStream, shift, options.Predictor, index, size);
    // /Size covers the whole file, not just this revision: a stream given the number 3 where 9 is
    // the highest still says 10.
    size = std::max(size, FMaxNumber + 1);
    std::string entriesText = "/Type /XRef /W [1 4 2] /Index [" + index + "] /Size " +
                              std::to_string(size) + " /Filter /FlateDecode";
    if (options.Predictor) entriesText += " /DecodeParms << /Predictor 12 /Columns 7 >>";
    // In a hybrid file /Prev and the trailer entries go into the table's trailer instead.
    if (options.Kind == skStream) entriesText += previous + " " + options.TrailerEntries;
    FBody += std::to_string(number) + " 0 obj\n<< /Length " + std::to_string(Deflate(data).size()) +
             " " + entriesText + " >>\nstream\n" + Deflate(data) + "\nendstream\nendobj\n";
    FOffsets[number] = offset;
    section = offset;
    if (options.Kind == skHybrid) hidden = " /XRefStm " + std::to_string(offset + shift);
  }
  if (options.Kind == skTable || options.Kind == skHybrid) {
    section = static_cast<int64_t>(FBody.size());
    FBody += TableText(entries, first, options.HybridFreeEntries, shift);
    FBody += "trailer\n<< /Size " + std::to_string(FMaxNumber + 1) + previous + hidden + " " +
             options.TrailerEntries + " >>\n";
  }
  // StartXRefShift changes this number alone; a later /Prev still gets the real place.
  FBody += "startxref\n" + std::to_string(section + shift + options.StartXRefShift) + "\n%%EOF\n";
  FLastSection = section;
  // The next section lists its own changes only, while FOffsets and FMaxNumber carry on across
  // revisions.
  FSection.clear();
  return section;
}

int64_t TPdfFileBuilder::EndSection() {
  return EndSection(TSectionOptions());
}
