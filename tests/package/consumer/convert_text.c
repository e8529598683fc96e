/* A program outside the tree, built against an installed libpfsconv: it
 * prints a document's type name, then its text. */
#include <pfsconv.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: convert_text DOCUMENT\n");
    return 2;
  }
  pfsconv_result* result = NULL;
  if (pfsconv_identify_file(argv[1], 0, &result) != PFSCONV_OK) {
    fprintf(stderr, "%s\n", pfsconv_result_message(result));
    pfsconv_result_free(result);
    return 1;
  }
  printf("%s\n", pfsconv_result_identity(result)->typeName);
  pfsconv_result_free(result);
  if (pfsconv_convert_file(argv[1], NULL, NULL, &result) != PFSCONV_OK) {
    fprintf(stderr, "%s\n", pfsconv_result_message(result));
    pfsconv_result_free(result);
    return 1;
  }
  size_t size = 0;
  const unsigned char* text = pfsconv_result_data(result, &size);
  fwrite(text, 1, size, stdout);
  pfsconv_result_free(result);
  return 0;
}
