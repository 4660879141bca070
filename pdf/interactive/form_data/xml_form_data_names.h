#pragma once

#include <string>
#include <string_view>

// The names the XML formats of form data share.
struct TdxXMLFormDataNames {
  static constexpr const char* XFDFNamespace = "http://ns.adobe.com/xfdf/";
  static constexpr const char* TransitionNamespace = "http://ns.adobe.com/xfdf-transition/";

  // The element name of an entry of the plain XML format: the full name
  // without its spaces and, so that the file stays XML, with every byte that
  // no XML name may hold replaced by "_" (and a "_" in front of a first byte
  // that may not begin one). A name that changes is written beside it as
  // "xfdf:original".
  static std::string ElementName(std::string_view fullName);
};
