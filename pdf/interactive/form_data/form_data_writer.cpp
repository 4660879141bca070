/*
 * Flattens a form data tree into full names with their values and hands them to the writer of the
 * chosen format.
 */
#include "pdf/interactive/form_data/form_data_writer.h"

#include <deque>
#include <utility>

#include "pdf/interactive/form_data/form_data.h"

void TdxPDFFormDataWriter::Write(TStream& stream, TdxPDFFormData& root,
                                 TdxPDFFormDataFormat format) {
  TdxPDFFormDataWriter writer(root);
  switch (format) {
    case dfFDF:
      writer.WriteFDF(stream);
      break;
    case dfXFDF:
      writer.WriteXFDF(stream);
      break;
    case dfXML:
      writer.WriteXML(stream);
      break;
    case dfTXT:
      writer.WriteTXT(stream);
      break;
  }
}

void TdxPDFFormDataWriter::ForEachItem(const TEntryProc& proc) {
  std::deque<std::pair<std::string, TdxPDFFormData*>> queue;
  for (int i = 0; i < FRoot.Count(); ++i) queue.emplace_back(FRoot.Item(i)->Name(), FRoot.Item(i));
  while (!queue.empty()) {
    // Moved out before pop_front destroys the entry; the key is still needed for the children.
    auto [key, node] = std::move(queue.front());
    queue.pop_front();
    proc(key, node->Values());
    // Children go to the back: for "a" with child "b" and a sibling "c", the order is "a", "c",
    // "a.b".
    for (int i = 0; i < node->Count(); ++i)
      queue.emplace_back(key + "." + node->Item(i)->Name(), node->Item(i));
  }
}
