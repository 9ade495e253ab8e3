/*
 * Stores short text inside the object itself, as an array of N bytes and a one-byte length,
 * without heap use. Constructors and assignments go through Assign and joins through Append, and
 * both cut silently at N. Reading goes through View, which the conversions and comparisons share.
 */
#pragma once
// A text with a declared maximum length. Every store and join keeps the
// first N characters, so each width of the program is visible in its type.
// All 256 byte values are ordinary characters.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
struct BoundedText {
  // Length is an unsigned char, so 255 is the largest size it can record.
  static_assert(N >= 1 && N <= 255, "texts hold at most 255 characters");
  static constexpr std::size_t Capacity = N;

  // Not zero-terminated, and bytes from Length onwards are unspecified; pass it on with its
  // length.
  char Data[N];
  unsigned char Length = 0;

  BoundedText() = default;
  BoundedText(std::string_view text) { Assign(text); }  // NOLINT: texts convert freely
  BoundedText(const char* text) { Assign(text); }       // NOLINT
  BoundedText(const std::string& text) { Assign(text); }  // NOLINT
  template <std::size_t M>
  BoundedText(const BoundedText<M>& other) { Assign(other.View()); }  // NOLINT

  BoundedText& operator=(std::string_view text) { Assign(text); return *this; }
  BoundedText& operator=(const char* text) { Assign(text); return *this; }
  BoundedText& operator=(const std::string& text) { Assign(text); return *this; }
  template <std::size_t M>
  BoundedText& operator=(const BoundedText<M>& other) { Assign(other.View()); return *this; }

  void Assign(std::string_view text) {
    Length = static_cast<unsigned char>(text.size() < N ? text.size() : N);
    // memmove allows the source to be a view of this same text, such as its own tail.
    if (Length) std::memmove(Data, text.data(), Length);
  }
  void Append(std::string_view text) {
    // With N = 12 and Length = 10 the room is 2, so appending "abc" adds "ab".
    std::size_t room = N - Length;
    std::size_t take = text.size() < room ? text.size() : room;
    if (take) std::memmove(Data + Length, text.data(), take);
    Length = static_cast<unsigned char>(Length + take);
  }
  void Append(char c) { if (Length < N) Data[Length++] = c; }
  BoundedText& operator+=(std::string_view text) { Append(text); return *this; }
  BoundedText& operator+=(char c) { Append(c); return *this; }

  void Clear() { Length = 0; }
  std::size_t Size() const { return Length; }
  bool Empty() const { return Length == 0; }
  // The view points into Data: it must not outlive this object, and later stores change what it
  // shows.
  std::string_view View() const { return {Data, Length}; }
  operator std::string_view() const { return View(); }  // NOLINT
  std::string Str() const { return std::string(View()); }
  // The index is not checked, and writing through it leaves Length as it was.
  char operator[](std::size_t i) const { return Data[i]; }
  char& operator[](std::size_t i) { return Data[i]; }
};

template <std::size_t N, std::size_t M>
bool operator==(const BoundedText<N>& a, const BoundedText<M>& b) { return a.View() == b.View(); }
template <std::size_t N>
bool operator==(const BoundedText<N>& a, std::string_view b) { return a.View() == b; }
