/* pfsconv: the converter as a library. Identifies PFS-family documents and
 * converts them to text, HTML, ODT, flat ODT, EPUB, raw or trace, from a file
 * or from memory, into memory or to a path.
 *
 * Every call answers a status; given a result pointer it also hands back a
 * result (free it with pfsconv_result_free) holding the message of any
 * failure, a warning, the output bytes or the identification. Nothing is
 * printed and the process never exits: a write to a pipe or socket whose
 * reader has gone answers PFSCONV_ERROR_WRITE with "Broken pipe" in the
 * message, the SIGPIPE it raised taken back (one already pending for the
 * thread is left as it was). Calls on distinct documents may run on
 * distinct threads at once; an options object is read, never written, by a
 * conversion, so one may be shared by threads once set up. Everything runs
 * in the calling thread: no thread or child process is started, the raw
 * format's log included, which the library writes itself, unless the
 * options' threads is "1".
 */
#ifndef PFSCONV_H
#define PFSCONV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* On Windows the calls come from libpfsconv.dll, through its import library
 * libpfsconv.dll.a; PFSCONV_BUILDING is defined only while building it. */
#if defined(_WIN32) && defined(PFSCONV_BUILDING)
#define PFSCONV_API __declspec(dllexport)
#elif defined(_WIN32)
#define PFSCONV_API __declspec(dllimport)
#elif defined(__GNUC__)
#define PFSCONV_API __attribute__((visibility("default")))
#else
#define PFSCONV_API
#endif

typedef enum pfsconv_status {
  PFSCONV_OK = 0,
  PFSCONV_ERROR_ARGUMENT = 1,     /* a null pointer, an unknown option or a bad value */
  PFSCONV_ERROR_FORMAT = 2,       /* no output format of that name */
  PFSCONV_ERROR_ENCODING = 3,     /* no code page of that name */
  PFSCONV_ERROR_OPEN = 4,         /* the input file cannot be opened */
  PFSCONV_ERROR_IO = 5,           /* reading the input failed */
  PFSCONV_ERROR_NOT_DOCUMENT = 6, /* not a PFS document */
  /* Converted, but damage was found on the way (the file ends before the
   * document-end mark, a header length points past its end, the filter stops
   * early): the output holds what could be read and is in the result or at
   * the path; pfsconv_result_warning lists what was found. The converter's
   * exit status 3. */
  PFSCONV_CONVERTED_WITH_WARNINGS = 7,
  PFSCONV_ERROR_WRITE = 8,  /* the output cannot be written */
  PFSCONV_ERROR_MEMORY = 9, /* out of memory, or an unexpected failure */
  /* The input file is larger than pfsconv_conversion's maxSize, or than
   * PFSCONV_LARGEST_INPUT. */
  PFSCONV_ERROR_TOO_LARGE = 10
} pfsconv_status;

typedef struct pfsconv_options pfsconv_options;
typedef struct pfsconv_result pfsconv_result;

/* What --identify --json reports of a file, as a record. The strings belong
 * to the result. Fields are only ever added at the end; structSize is the
 * size of the record the library filled. */
typedef struct pfsconv_identity {
  uint32_t structSize;
  int32_t recognised; /* 1: a PFS document */
  int32_t readable;   /* 0: it could not be read at all */
  int32_t sizeKnown;
  uint64_t size;
  const char* path;     /* as given, or the name given with the bytes */
  const char* typeName; /* "" unless recognised */
  int32_t layout;       /* 1 to 6 */
  int32_t generation;   /* 2 or 3 for layout 6, else 0 */
  const char* signature;
  uint32_t signatureOffset;
  int32_t leftMargin; /* columns, a tenth of an inch each */
  int32_t rightMargin;
  int32_t tabCount;
  int32_t headerLines;
  int32_t footerLines;
  const char* error;      /* "" when none */
  const char* modified;   /* "2001-02-03T04:05:06Z" of a file; "" for bytes or when unknown */
  const char* sha256;     /* lower-case hex, with PFSCONV_IDENTIFY_HASH; else "" */
  const char* formatId;   /* "pfsfilter/1" to "pfsfilter/7" when recognised, else "" */
  const char* mime;       /* "application/x-pfs-..." when recognised, else "" */
  size_t warningCount;    /* damage found reading it through: see pfsconv_result_warning */
  int32_t typeId;         /* the file-type id the filter opened it as; 0 unless recognised */
  const char* digest;     /* lower-case hex of the digest asked for by the flags; else "" */
  const char* digestName; /* its name and JSON key: "md5", "sha1", "sha256" or "sha512" */
} pfsconv_identity;

/* Options, as the converter's command line has them: format "text" (the
 * default), "odt", "fodt", "html", "epub", "docx", "pdf", "raw" or "trace";
 * encoding "CP437" (the default) or any single-byte code page iconv knows;
 * commands "0" (the default) or "1" to keep command text and the spaces of
 * blank lines; proportional "0" (the default) or "1" for a proportional font
 * instead of the monospaced one; paper "letter" (the default) or "a4";
 * layout "0" (the default) or "1" to lay text out as printed (format text
 * only: another format is refused at the conversion); pdf_standard "a-2u"
 * (the default) for PDF/A-2u or "none" for plain PDF; lang, a language tag
 * such as "en" or "de-CH" for the metadata; threads "0" (the default) or "1"
 * to let ODT, flat ODT and EPUB deflate a large member on a thread of its
 * own beside the writing, where one can start; title, the document title of
 * the formats that have one, in UTF-8 (default: the input's file name
 * without its extension: kept when it is UTF-8, else decoded through the
 * encoding when one was set, else with U+FFFD for each part that is not
 * UTF-8); date, the document date "2001-02-03T04:05:06Z" of the formats that
 * carry one, a real time in UTC from year 1 (a 30th of February or a 25th
 * hour is refused; default: a file's modification time; bytes in memory have
 * none); origin, where the input came from ("recovered from a deleted file
 * of floppy.img"), said after the original format in the description of the
 * formats that carry one (ODT, flat ODT, HTML). An unknown key or a bad
 * value is refused with a message in *error (free it with
 * pfsconv_string_free) and leaves the options as they were. */
PFSCONV_API pfsconv_options* pfsconv_options_new(void);
PFSCONV_API void pfsconv_options_free(pfsconv_options* options);
PFSCONV_API pfsconv_status pfsconv_options_set(pfsconv_options* options, const char* key,
                                               const char* value, char** error);
PFSCONV_API void pfsconv_string_free(char* text);

/* Identification: the filter reads the document through, so that damage is
 * found. `name` stands for the path of bytes in memory (may be null; UTF-8,
 * as every `name` here: another is refused with PFSCONV_ERROR_ARGUMENT). The
 * result holds the record and its JSON, with the same keys as the
 * converter's (null where one does not apply: "modified" of bytes, "sha256"
 * unless asked for). A file that cannot be read or is not a document gives
 * PFSCONV_ERROR_OPEN, _IO or _NOT_DOCUMENT, and still a record. Damage is
 * part of the answer: status 0, the warnings in the record's "warnings",
 * pfsconv_result_warning and the message. `flags`: 0, or one of
 * PFSCONV_IDENTIFY_HASH for the SHA-256 of the file or bytes (key "sha256"),
 * PFSCONV_IDENTIFY_MD5, _SHA1 or _SHA512 for that digest in its place (key
 * "md5", "sha1" or "sha512"); two digests at once are refused. */
#define PFSCONV_IDENTIFY_HASH 1u
#define PFSCONV_IDENTIFY_MD5 2u
#define PFSCONV_IDENTIFY_SHA1 4u
#define PFSCONV_IDENTIFY_SHA512 8u

/* The largest input the filter reads, whose positions are 32 bits: one
 * larger is refused with PFSCONV_ERROR_TOO_LARGE whatever maxSize says. */
#define PFSCONV_LARGEST_INPUT 0xffffffffu
PFSCONV_API pfsconv_status pfsconv_identify_file(const char* path, unsigned flags,
                                                 pfsconv_result** result);
PFSCONV_API pfsconv_status pfsconv_identify_memory(const void* data, size_t size, const char* name,
                                                   unsigned flags, pfsconv_result** result);

/* Conversion with `options` (null: the defaults). With `output_path` null the
 * output bytes are in the result; otherwise they are written to that path
 * through a temporary file renamed into place, never over the input. A
 * damaged document still converts: PFSCONV_CONVERTED_WITH_WARNINGS. */
PFSCONV_API pfsconv_status pfsconv_convert_file(const char* path, const char* output_path,
                                                const pfsconv_options* options,
                                                pfsconv_result** result);
PFSCONV_API pfsconv_status pfsconv_convert_memory(const void* data, size_t size, const char* name,
                                                  const char* output_path,
                                                  const pfsconv_options* options,
                                                  pfsconv_result** result);

/* A conversion with more to say than pfsconv_convert_file's arguments: a
 * name for the input, a descriptor to write to, a stop, a size limit. Set
 * structSize to sizeof(pfsconv_conversion) and every field you do not use
 * to zero (a zeroed record with structSize and path set converts that file
 * into the result); fields are only ever added at the end, and a field past
 * the structSize given is taken as zero. */
typedef struct pfsconv_conversion {
  uint32_t structSize;
  /* The input: a file (as pfsconv_convert_file's path; "-" is standard
   * input, read whole first: in memory up to a megabyte, else copied into
   * TMPDIR), or with path null, the `size` bytes at `data`. */
  const char* path;
  const void* data;
  size_t size;
  /* The input's name in messages and the default title, in UTF-8 (else
   * refused with PFSCONV_ERROR_ARGUMENT); null: the path, or "<memory>"
   * for bytes. */
  const char* name;
  /* The output: a path, as pfsconv_convert_file's output_path; else, with
   * useOutputFd 1, written straight to the open descriptor outputFd, which
   * stays open (as far as the format has written, when the conversion
   * fails); else into the result. */
  const char* outputPath;
  int32_t useOutputFd;
  int32_t outputFd;
  /* The output's name in messages; null: the path, or "the output". */
  const char* outputName;
  /* Asked between the filter's reads and between the output's paragraphs,
   * on the calling thread: nonzero abandons the conversion with a failure
   * whose message ends in "stopped" (PFSCONV_ERROR_IO, or _WRITE once the
   * output was being written), and leaves an output path as it was. Null:
   * never stopped. */
  int (*stop)(void* context);
  void* stopContext;
  /* An input file (a regular file) larger than this many bytes is refused
   * with PFSCONV_ERROR_TOO_LARGE before it is read; 0: no limit but
   * PFSCONV_LARGEST_INPUT. */
  uint64_t maxSize;
} pfsconv_conversion;

PFSCONV_API pfsconv_status pfsconv_convert(const pfsconv_conversion* conversion,
                                           const pfsconv_options* options, pfsconv_result** result);

/* The parts of a result; each pointer lives as long as the result. */
PFSCONV_API pfsconv_status pfsconv_result_status(const pfsconv_result* result);
/* The failure, or the one-line warning naming the input of a conversion or
 * identification that found damage; "" when none. */
PFSCONV_API const char* pfsconv_result_message(const pfsconv_result* result);
/* Each fault found, as the converter words it ("the file ends before the
 * document-end mark"); index from 0 below the count, else null. */
PFSCONV_API size_t pfsconv_result_warning_count(const pfsconv_result* result);
PFSCONV_API const char* pfsconv_result_warning(const pfsconv_result* result, size_t index);
/* The converted bytes, or the identification's JSON object (no newline). */
PFSCONV_API const unsigned char* pfsconv_result_data(const pfsconv_result* result, size_t* size);
/* Null unless the result is an identification's. */
PFSCONV_API const pfsconv_identity* pfsconv_result_identity(const pfsconv_result* result);
PFSCONV_API void pfsconv_result_free(pfsconv_result* result);

/* What a conversion opened the document as: the filter's type name ("PFS:
 * First Choice 3.0") and the format id ("pfsfilter/5"); "" when it opened
 * none, and for an identification (see its record). */
PFSCONV_API const char* pfsconv_result_type_name(const pfsconv_result* result);
PFSCONV_API const char* pfsconv_result_format_id(const pfsconv_result* result);

/* The library's version, "1.0.0". */
PFSCONV_API const char* pfsconv_version(void);

#ifdef __cplusplus
}
#endif

#endif /* PFSCONV_H */
