#!/bin/sh
# Makes the demo's movies from ffmpeg's own test sources: the title's opening movie
# op_movie.mpg (the moving test picture with a 1 kHz tone, 2 s) and the story's short
# movie story_movie.mpg (the second test picture with a 660 Hz tone, 2 s). MPEG-1 with
# MPEG audio layer II in a program stream, encoded on one thread with the bit-exact
# flags, so the same ffmpeg makes the same bytes.
#
# usage: make_movies.sh FFMPEG OUTPUT_FOLDER
set -eu
ffmpeg=$1
out=$2
mkdir -p "$out"
make() {
  "$ffmpeg" -nostdin -loglevel error -y -threads 1 \
    -f lavfi -i "$2=size=$3:rate=30:duration=2" \
    -f lavfi -i "sine=frequency=$4:sample_rate=44100:duration=2" \
    -c:v mpeg1video -q:v 3 -c:a mp2 -b:a 128k -ac 2 \
    -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
    "$out/$1.tmp.mpg"
  mv "$out/$1.tmp.mpg" "$out/$1"
}
make op_movie.mpg testsrc 640x360 1000
make story_movie.mpg testsrc2 480x272 660
