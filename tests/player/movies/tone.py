#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# tone.py OUT.wav: 0.6 s of 880 Hz at half volume, 22050 Hz mono 16-bit, for the Sounder movie.
import math
import struct
import sys
import wave

rate = 22050
frames = b"".join(struct.pack("<h", int(16383 * math.sin(2 * math.pi * 880 * i / rate)))
                  for i in range(int(rate * 0.6)))
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(rate)
    out.writeframes(frames)
