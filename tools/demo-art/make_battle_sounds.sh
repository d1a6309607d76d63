#!/bin/sh
# Makes the battle's sounds for the demo from nothing: the five battle sound effects
# (sox's synthesiser) and the voices of the four demo party members (espeak-ng's
# Japanese voice), all as mono 16-bit PCM .wav.
#
#   se_sword.wav     a swish of high noise
#   se_hit1.wav      a knock with a 2400 Hz ring: the scenarios find the hits by that tone
#   se_skill1.wav    a rising chirp
#   se_skill2.wav    a falling, trembling chirp
#   se_bakuhatu.wav  a low rumble
#   bvSS_NNN.wav     voice NNN (1..41) of voice set SS: 00 リオ, 01 ミナ, 02 ガルド, 03 セナ
#
# The voice numbers follow the battle's situations (start, acknowledgement, attacks,
# skills, cut-in lines, hits, holds, falls, thanks). sox runs in its repeatable mode
# without dither and espeak-ng is deterministic, so the same tools make the same bytes.
#
# usage: make_battle_sounds.sh OUTPUT_FOLDER
set -eu
out=$1
mkdir -p "$out"
rate=11025
se() {
  name=$1
  shift
  sox -R -D -r 22050 -c 1 -n -b 16 "$out/$name" "$@"
}
se se_sword.wav synth 0.22 whitenoise vol 0.5 highpass 2500 fade q 0.03 0.22 0.15
se se_hit1.wav synth 0.2 brownnoise synth 0.2 sine mix 2400 fade q 0 0.2 0.18 vol 0.8
se se_skill1.wav synth 0.45 sine 400-1600 fade q 0.02 0.45 0.15 vol 0.6
se se_skill2.wav synth 0.5 triangle 1200-300 tremolo 18 60 fade q 0.02 0.5 0.2 vol 0.6
se se_bakuhatu.wav synth 0.9 brownnoise lowpass 500 fade q 0.01 0.9 0.7 vol 0.9

# Voice 1 .. 41, in order.
lines="いくぞ
たたかうぞ
りょうかい
まかせて
えい
はっ
やあっ
とう
くらえ
これでどうだ
まもりを
いやしのひかりよ
いまだ
きめるぞ
きて
でておいで
ひっさつ
これでおわりだ
まけない
まだまだ
みんな、いくよ
ちからをあわせて
うっ
くっ
いたっ
ぐっ
はなせ
つかまった
うわっ
しまった
くるしい
たすけて
ううっ
はなして
うわああ
もう、だめかも
きつい
やられた
むねん
ありがとう
たすかった"

# Voice set, espeak-ng voice, pitch 0..99.
for member in "00 ja 45" "01 ja+f3 60" "02 ja 20" "03 ja+f2 75"; do
  set -- $member
  n=0
  printf '%s\n' "$lines" | while IFS= read -r line; do
    n=$((n + 1))
    file=$(printf 'bv%s_%03d.wav' "$1" "$n")
    espeak-ng -v "$2" -p "$3" -s 170 -w "$out/$file.tmp.wav" "$line"
    sox -R -D "$out/$file.tmp.wav" -r $rate -b 16 "$out/$file" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
    rm "$out/$file.tmp.wav"
  done
done
