// The header at the front of a dictionary file: one XML element whose attributes tell readers
// how to read the rest (version, encoding, title). GoldenDict parses it as XML and, when that
// fails, silently reads the file with every attribute missing: values must be escaped.
#pragma once

#include <string>

#include "text/WideText.h"

namespace folion::mdx {

struct HeaderFields {
    WideText title;
    WideText description;
    WideText creationDate;  // "2025-1-31"
};

// An attribute value as XML: & < > " escaped, and the control characters that XML forbids
// dropped.
WideText EscapeAttribute(const WideText& value);

WideText MdxHeaderText(const HeaderFields& fields);
WideText MddHeaderText(const HeaderFields& fields);

// The header as it is stored: its length (u32 big-endian), the text with CR LF and a NUL in
// UTF-16LE, and the text's adler32 (u32 little-endian, unlike every other number of the file).
std::string StoredHeader(const WideText& text);

// Today's date in the header's form.
WideText TodayForHeader();

}  // namespace folion::mdx
