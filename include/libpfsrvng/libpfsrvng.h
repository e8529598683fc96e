/* libpfsrvng: PFS-family word-processor documents for programs built on
 * librevenge. As the family's import libraries do, it answers whether a
 * stream holds a document it reads, and reads one into any
 * librevenge::RVNGTextInterface: the metadata, one page span with its
 * header and footer, paragraphs with their indents, alignment, spacing and
 * tab stops, spans with their attributes, notes as comments.
 */
#ifndef LIBPFSRVNG_H
#define LIBPFSRVNG_H

#include <librevenge/librevenge.h>

#define PFSRVNG_API __attribute__((visibility("default")))

namespace libpfsrvng {

/* Whether `input` holds a document of one of the six PFS-family layouts.
 * The stream is read from its start and left where the check left it. */
PFSRVNG_API bool isSupported(librevenge::RVNGInputStream* input);

/* Reads the document in `input` into `document`, from setDocumentMetaData to
 * endDocument. `encoding` names the code page of its characters (any
 * single-byte one iconv knows; null: CP437). False when the stream holds no
 * such document or the code page is unknown; a document cut short is read
 * as far as it goes. */
PFSRVNG_API bool parse(librevenge::RVNGInputStream* input, librevenge::RVNGTextInterface* document,
                       const char* encoding = nullptr);

}  // namespace libpfsrvng

#endif
