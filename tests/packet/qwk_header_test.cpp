#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "packet/qwk_header.h"

// A field holds the text's first characters and blanks after them; the
// bytes around it stay as they were.
TEST(QwkHeader, FieldStores) {
  struct Case {
    std::size_t Offset, Width;
    const char* Text;
    const char* Field;
  } cases[] = {
      {MsgNumberOffset, MsgNumberWidth, "", "       "},
      {MsgNumberOffset, MsgNumberWidth, "1", "1      "},
      {MsgNumberOffset, MsgNumberWidth, "1234567", "1234567"},
      {BlockCountOffset, BlockCountWidth, "9", "9     "},
      {BlockCountOffset, BlockCountWidth, "100000", "100000"},
      {BlockCountOffset, BlockCountWidth, "1234567", "123456"},
      {TimeOffset, TimeWidth, "12:34", "12:34"},
      {SubjectOffset, SubjectWidth, "Re: short", "Re: short                "},
      {SubjectOffset, SubjectWidth, "A subject of more than twenty-five", "A subject of more than tw"},
  };
  for (const Case& c : cases) {
    QwkHeaderRecord header;
    std::memset(header.Bytes, 0xA5, sizeof header.Bytes);
    PutQwkField(header, c.Offset, c.Width, c.Text);
    EXPECT_EQ(std::string(header.Bytes + c.Offset, header.Bytes + c.Offset + c.Width), c.Field) << c.Text;
    if (c.Offset > 0) {
      EXPECT_EQ(header.Bytes[c.Offset - 1], 0xA5) << c.Text;
    }
    EXPECT_EQ(header.Bytes[c.Offset + c.Width], 0xA5) << c.Text;
  }
}
