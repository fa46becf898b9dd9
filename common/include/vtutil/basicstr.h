/*
 * Macro-language text literals.  Every recorded statement that carries user
 * text (a name, a path, a description) writes it through this helper, so
 * that a quote or a line break in the text cannot end the literal early and
 * turn the rest of the text into macro code.
 *
 * The form: the text in double quotes with every '"' doubled.  Characters
 * that cannot stand inside a literal (the control characters 0x00-0x1F and
 * 0x7F) are written as Chr(n) joined with " & ":
 *   a"b        ->  "a""b"
 *   a<LF>b     ->  "a" & Chr(10) & "b"
 *   <CR><LF>   ->  Chr(13) & Chr(10)
 *   (empty)    ->  ""
 * Bytes from 0x80 up (UTF-8) are kept as they are.
 */
#ifndef VTUTIL_BASICSTR_H
#define VTUTIL_BASICSTR_H

#include "vtsys/windows.h"

/* Writes the literal for `text` (null counts as empty) into `buffer` of
 * `size` bytes, always terminated when size > 0.  Returns the length of the
 * whole literal without the terminator; a result >= size means the buffer
 * was too small: it then holds an empty text, never half a literal. */
VT_EXPORT int KsBasicStringLiteral(const char* text, char* buffer, int size);

#ifdef __cplusplus
#include <string>
#include <string_view>

/* The same as a string. */
VTSYS_API std::string KsBasicQuote(std::string_view text);

/* Reads back what KsBasicQuote writes, by the macro reader's rules: a string
 * expression of "..." literals (a doubled '"' stands for one) and Chr(n)
 * terms (n 0-255) joined by '&', blanks and tabs allowed around each term.
 * Starts at `pos` (leading blanks are skipped) and stops after the last term,
 * leaving `pos` there.  Returns false, with `pos` unchanged, when no string
 * expression starts there or a literal is not closed. */
VTSYS_API bool KsBasicReadString(std::string_view source, size_t& pos, std::string& text);
#endif

#endif /* VTUTIL_BASICSTR_H */
