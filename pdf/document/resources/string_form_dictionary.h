#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/base/objects/pdf_base.h"

class TdxPDFXForm;

// An annotation's appearance states: state names to their forms, in the
// order they were added. A form added is held; one deleted is let go; one
// extracted passes to the caller.
class TdxPDFStringFormDictionary {
 public:
  using TEntry = std::pair<std::string, RefPtr<TdxPDFXForm>>;

  // EdxPDFException for a name already there.
  void Add(const std::string& name, RefPtr<TdxPDFXForm> form);
  // Null for a name not there.
  TdxPDFXForm* Find(std::string_view name) const;
  const std::vector<TEntry>& Entries() const { return FEntries; }
  std::vector<std::string> Names() const;
  size_t Count() const { return FEntries.size(); }
  bool IsEmpty() const { return FEntries.empty(); }

  // Takes the pair out; its form passes to the caller (null for no such name).
  RefPtr<TdxPDFXForm> Extract(std::string_view name);
  // Takes out every pair holding the form; they pass to the caller.
  std::vector<TEntry> Extract(const TdxPDFXForm* form);
  // Removes the first pair holding the form and lets the form go; false for none.
  bool Delete(const TdxPDFXForm* form);

 private:
  std::vector<TEntry> FEntries;
};
