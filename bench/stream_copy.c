/* The streaming yardstick: copies the input to the output 1 MiB at a time,
   as a converter that streams both would move the bytes.
   Usage: stream_copy INPUT OUTPUT */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  enum { kPiece = 1 << 20 };
  if (argc != 3) {
    fputs("usage: stream_copy INPUT OUTPUT\n", stderr);
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  FILE* out = fopen(argv[2], "wb");
  char* piece = malloc(kPiece);
  if (in == NULL || out == NULL || piece == NULL) return 1;
  setvbuf(in, NULL, _IONBF, 0);
  setvbuf(out, NULL, _IONBF, 0);
  size_t got;
  while ((got = fread(piece, 1, kPiece, in)) > 0) {
    if (fwrite(piece, 1, got, out) != got) return 1;
  }
  if (ferror(in) || fclose(out) != 0) return 1;
  fclose(in);
  free(piece);
  return 0;
}
