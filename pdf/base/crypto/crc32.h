#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/stream.h"

// CRC-32 of ISO 3309, zlib and PNG (reflected polynomial 0xEDB88320).
uint32_t dxCRC32(const void* data, size_t size);
// Over length bytes of the stream from start (fewer where it ends); the position is put back.
uint32_t dxCRC32(TStream& stream, int64_t start, int64_t length);
