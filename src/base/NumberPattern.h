#pragma once
// Numbers in pictures of "#" and a point, as the calculator and the article
// lines write them ("#######.##", "###"), rounded as money is rounded.

#include <string>
#include <string_view>

namespace zpa {

// The magnitude of value rounded half away from zero to the given decimals,
// as digits with a point: 14.035 -> "14.04", 0.5 -> "0.50" (decimals 2). The
// value is read at 15 significant digits first, so a product held in binary
// just below a half cent (14.034999...) rounds the way a person reckons it.
std::string roundedDecimal(double value, int decimals);

// value in a picture of `positions` digit places and, when decimals > 0, a
// point and `decimals` places: right-aligned with leading blanks, a "0" before the point below 1,
// the minus sign right before the first digit and taking one of the places.
// A value too wide for the picture is "%" followed by all its digits, so the
// text is longer than the picture. A rounded zero carries no minus sign.
// Infinity and NaN come out as "%" and stars.
std::string formatPicture(double value, int positions, int decimals);

// Whether a "+" may stand before the digits. The calculator reads the text as
// it stands, where a "+" is no part of a number; the record files' decimal
// text takes either sign.
enum class PlusSign { REFUSED, ALLOWED };

// The number a text begins with, after leading blanks: an optional "-" (or
// "+" where allowed), digits, at most one point, converted in one go, so that
// "19.99" is the double nearest 19.99 and not a sum of rounded place values;
// 0 when the text begins no number or its number lies beyond a double.
double leadingNumber(std::string_view text, PlusSign plus = PlusSign::REFUSED);

}  // namespace zpa
