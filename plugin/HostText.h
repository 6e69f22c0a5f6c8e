#pragma once
// The host's character buffer: 255 bytes that carry a group name in and
// the scene-group name out.

#include <QString>

namespace hosttext {

constexpr int kBufferSize = 255;

// The text up to the first zero byte, never past kBufferSize bytes, as
// Latin-1; null gives an empty text.
QString read(const char* buffer);

// Clears kBufferSize bytes, then writes text as UTF-8, cut after the last
// whole character within kBufferSize - 1 bytes, so the buffer always ends
// in a zero. A null buffer is left alone.
void write(char* buffer, const QString& text);

} // namespace hosttext
