// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;

// A lesson that fails while it is built, as many movies taken from packages do under a
// loader: its constructor reads a field of an object that is not there (Error #1009).
class ThrowingLesson extends Sprite {
	static function main() {
		flash.Lib.current.addChild(new ThrowingLesson());
	}

	function new() {
		super();
		graphics.beginFill(0x2B5797);
		graphics.drawRect(0, 0, 1024, 768);
		graphics.endFill();
		var missing:Dynamic = null;
		missing.width = 1;
	}
}
