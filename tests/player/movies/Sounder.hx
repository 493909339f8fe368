// SPDX-License-Identifier: Apache-2.0
import flash.external.ExternalInterface;

// A tone the movie carries; its file is made beside the movie (see tone.py).
@:sound("tone.wav")
class Tone extends flash.media.Sound {}

// A test movie that is silent until the host asks it for its tone.
class Sounder {
	static function main() {
		ExternalInterface.addCallback("play", function() {
			new Tone().play();
			return true;
		});
		flash.Lib.fscommand("started", "");
	}
}
