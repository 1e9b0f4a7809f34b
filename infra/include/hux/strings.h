/*
 * Text utilities: re-entrant tokeniser, splitting and joining, hexadecimal
 * text to bytes and back. Every returned string or array is new and freed by
 * the caller with hux_free (a token list with hux_tokens_free).
 */
#ifndef HUX_STRINGS_H
#define HUX_STRINGS_H

#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

typedef struct hux_tokens {
    int32_t count;
    char **tokens; /* count + 2 entries; those after the last token are null */
    char *buffer;  /* owned copy of the split text; tokens point into it */
} hux_tokens;

/* Tokens separated by runs of delimiter characters. text null: continue at
 * *cursor. Null when no token is left (cursor then unchanged). */
HUX_API char *hux_strtok_r(char *text, const char *delimiters, char **cursor);
HUX_API hux_tokens *hux_strsplit(const char *text, const char *delimiters);
HUX_API void hux_tokens_free(hux_tokens *tokens);
/* The count strings joined with separator between neighbours; null when count
 * is 0 or negative. */
HUX_API char *hux_strjoin(const char *separator, const char *const *strings, int count);

/* Bytes from hexadecimal text; non-digits are skipped, an odd last digit is a
 * high half. Null for null/empty text (length untouched) and for "NULL"
 * (length 0). */
HUX_API uint8_t *hux_bytes_from_string(const char *text, int *length);
/* columns 0: "(<length>):" and the bytes as one run of hex digits; columns > 0:
 * "xx " per byte, columns bytes per line, offsets "  %.4x: " when more than one
 * line. */
HUX_API char *hux_bytes_to_string(const uint8_t *data, int length, int columns);
/* Value of one hexadecimal digit, -1 for any other character. */
HUX_API int hex_val__(char character);

HUX_END_DECLS

#endif
