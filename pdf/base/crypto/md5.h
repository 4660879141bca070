#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bytes.h"

// MD5 of our own (RFC 1321), for the hot paths that hash small buffers: the
// security handler's keys. One context per computation.
struct TdxMD5Context {
  uint32_t State[4];
  uint64_t Count;  // bytes so far
  uint8_t Buffer[64];
};

void dxMD5Init(TdxMD5Context& context);
void dxMD5Update(TdxMD5Context& context, const void* data, size_t size);
// Pads with the bit count and writes the 16-byte digest.
void dxMD5Final(TdxMD5Context& context, uint8_t digest[16]);

TBytes dxMD5Calc(const void* data, size_t size);
TBytes dxMD5Calc(const TBytes& data);
// The digest of the text in Windows-1252 (the ANSI code page; characters outside it
// count as "?"), as 32 upper-case hexadecimal digits.
std::string dxMD5CalcStr(std::string_view text);
