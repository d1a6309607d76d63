// Helpers for code-page-932 byte strings: replacing, splitting, full-width forms and
// numbers kept inside the int range.
#pragma once
#include <string>
#include <vector>

// Replaces every occurrence of pattern in text, left to right. A match that would begin
// on the second byte of a two-byte character (pattern led by a single-byte character,
// the byte before the match a lead byte and the one before that not) is passed over.
// The search resumes after the inserted text, so a replacement that contains the
// pattern cannot make it run forever. An empty pattern changes nothing.
void ReplaceAll(const std::string& pattern, std::string& text, const std::string& replacement);

// Appends the pieces of text between separators to out. Empty pieces inside are kept;
// a trailing empty piece is not appended.
void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& out);

// Number of '_' bytes.
int CountUnderscores(const std::string& text);

// Message text converted to full-width characters (ASCII to the full-width forms, the
// space to the ideographic space, half-width katakana to full-width ones) into
// g_FullWidthBuffer, which is cleared first. The result keeps whole characters only and
// is cut to fit the buffer with its terminating zero.
extern char g_FullWidthBuffer[1024];
const char* ToFullWidth(const char* text);

// A number truncated toward zero into an int, kept inside the int range: a wild value
// (from a setting, a slider or a script) must not become undefined behaviour on the
// cast. Not a number reads 0.
int TruncToIntRange(double v);

// n in decimal with full-width digits (two bytes each), in a static buffer the next call
// overwrites. A negative n gets a full-width minus in front.
const char* ToFullWidthDigits(int n);

// The status screens' number columns, in full-width characters: count ideographic
// spaces; x right-aligned in a column of three places (life and points) or two (the
// rest), a wider value taking its own width; x right-aligned in `places` places.
std::string FullWidthSpaces(int count);
std::string FullWidthColumn(int x, int columns);
std::string FullWidthRightAligned(int x, int places);

// The path up to and including its last '\\' or '/'; a path without a separator is
// returned whole. Static buffer.
const char* GetDirectoryPart(const char* path);
