#pragma once
// The 128-byte header record of one QWK message: blanks, then each field at
// its offset. Text fields are left-aligned without terminator; numbers are
// little-endian.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

constexpr std::size_t QwkBlockBytes = 128;

struct QwkHeaderRecord {
  std::uint8_t Bytes[QwkBlockBytes];
};

// Offsets and widths of the fields.
constexpr std::size_t StatusOffset = 0;
constexpr std::size_t MsgNumberOffset = 1, MsgNumberWidth = 7;
constexpr std::size_t DateOffset = 8, DateWidth = 8;
constexpr std::size_t TimeOffset = 16, TimeWidth = 5;
constexpr std::size_t ToNameOffset = 21, ToNameWidth = 25;
constexpr std::size_t FromNameOffset = 46, FromNameWidth = 25;
constexpr std::size_t SubjectOffset = 71, SubjectWidth = 25;
constexpr std::size_t PasswordOffset = 96, PasswordWidth = 12;
constexpr std::size_t RefNumberOffset = 108, RefNumberWidth = 8;
constexpr std::size_t BlockCountOffset = 116, BlockCountWidth = 6;
constexpr std::size_t ActiveFlagOffset = 122;
constexpr std::size_t ConferenceOffset = 123;
constexpr std::size_t LogicalNumberOffset = 125;
constexpr std::size_t NetTagOffset = 127;

constexpr std::uint8_t QwkStatusRead = '-';
constexpr std::uint8_t QwkActive = 225;
constexpr std::uint8_t QwkLineEnd = 227;

void ClearQwkHeader(QwkHeaderRecord& header);  // 128 blanks
inline void PutQwkWord(QwkHeaderRecord& header, std::size_t offset, std::uint16_t value) {
  header.Bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  header.Bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The whole field: blanks, then the text's first width characters.
inline void PutQwkField(QwkHeaderRecord& header, std::size_t offset, std::size_t width, std::string_view text) {
  std::memset(header.Bytes + offset, ' ', width);
  std::memcpy(header.Bytes + offset, text.data(), text.size() < width ? text.size() : width);
}
std::uint16_t QwkWordAt(const std::uint8_t* bytes, std::size_t offset);
