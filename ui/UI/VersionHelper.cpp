/*
 * Parses "major.minor.patch" text into three integers and compares two versions field by field.
 */
#include "ui/UI/VersionHelper.h"

#include <sstream>

bool VersionHelper::parse(int* out, const std::string& text)
{
    std::istringstream in(text);
    int numbers[3] = { 0, 0, 0 };
    in >> numbers[0];
    in.get();
    in >> numbers[1];
    in.get();
    in >> numbers[2];
    // A missing third number fails the read, and trailing text other than white space stops eof:
    // "1.2" and "1.2.3b" are rejected, while "1-2-3" is accepted.
    const bool read = !in.fail() && (in >> std::ws).eof();
    for (int i = 0; i < 3; ++i)
        out[i] = read ? numbers[i] : 0;
    return read;
}

bool VersionHelper::lessThanVersion(const std::string& a, const std::string& b)
{
    int first[3], second[3];
    if (!parse(first, a) || !parse(second, b))
        return false;
    for (int i = 0; i < 3; ++i)
        if (first[i] != second[i])
            return first[i] < second[i];
    return false;
}
