#pragma once
// The record of every NDX index file: the message's record number as a
// Microsoft Binary Format single, then its conference byte.
#include <array>
#include <cstdint>
#include <string>

using MsbinBytes = std::array<std::uint8_t, 4>;

constexpr std::uint16_t NdxRecordBytes = 5;

// The four MBF bytes of a 32-bit integer, in file order. Exact up to 2^24;
// above that the low bits are dropped.
MsbinBytes LongToMsbin(std::int32_t value);
// The conference number in at least three digits, then ".NDX".
std::string NdxFileName(std::uint32_t conference);
