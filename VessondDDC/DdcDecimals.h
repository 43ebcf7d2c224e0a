#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

// Decimals the DDC library reads and writes always have a point, whatever the user's LC_NUMERIC:
// the program sets the C library's locale from the environment, and a decimal comma would
// read "2.1" as 2 and split the comma-separated lines of the logs in the wrong places.

int DdcFPrintf(FILE *file, const char *format, ...) __attribute__((format(printf, 2, 3)));
int DdcSNPrintf(char *buffer, std::size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int DdcVSNPrintf(char *buffer, std::size_t size, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));

// std::strtof as under the C locale.
float DdcStrtof(const char *text, char **end);

// A whole text (blanks around it aside) read as one decimal number: true with `out`. Besides
// the point, a lone decimal comma as a comma locale writes it ("0,64") is read as meant. Refused,
// as it might stand for two numbers: "1,234" (a thousands separator?), "1.234,5", "0,64,0,33";
// refused too: an empty text, anything after the number, a value that is not finite.
bool DdcParseDecimal(const std::string &text, float &out);
