#pragma once

#include <string>

// Compares "major.minor.patch" versions number by number, so 1.10.0 is newer than 1.4.0.
class VersionHelper
{
public:
    // Reads three integers separated by one character each into out[0..2]. False, with out all
    // zero, unless the text is exactly that (white space around the numbers aside).
    static bool parse(int* out, const std::string& text);
    // Whether a is older than b; false when either is not a version at all, so a damaged answer
    // never reads as newer.
    static bool lessThanVersion(const std::string& a, const std::string& b);
};
