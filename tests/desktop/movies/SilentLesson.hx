// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;

// A lesson as found in the wild: no buttons of ours and no command, ever. All that shows of
// it is its background colour.
class SilentLesson extends Sprite {
	static function main() {
		flash.Lib.current.addChild(new SilentLesson());
	}

	function new() {
		super();
	}
}
