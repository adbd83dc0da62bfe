/* The yardstick: opens the input, reads it whole, writes an output of the
   same size. Usage: copy_baseline INPUT OUTPUT */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: copy_baseline INPUT OUTPUT\n", stderr);
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  if (in == NULL || fseek(in, 0, SEEK_END) != 0) return 1;
  const long size = ftell(in);
  if (size < 0 || fseek(in, 0, SEEK_SET) != 0) return 1;
  char* bytes = malloc(size > 0 ? (size_t)size : 1);
  if (bytes == NULL || fread(bytes, 1, (size_t)size, in) != (size_t)size) return 1;
  fclose(in);
  FILE* out = fopen(argv[2], "wb");
  if (out == NULL || fwrite(bytes, 1, (size_t)size, out) != (size_t)size) return 1;
  if (fclose(out) != 0) return 1;
  free(bytes);
  return 0;
}
