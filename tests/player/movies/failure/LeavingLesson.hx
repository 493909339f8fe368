// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;

// A lesson that sends its command from its first frame, as one that only passes on to the
// next does: the host ends it, and stops its player, before the Loader completes.
class LeavingLesson extends Sprite {
	static function main() {
		flash.Lib.current.addChild(new LeavingLesson());
	}

	function new() {
		super();
		graphics.beginFill(0x2B5797);
		graphics.drawRect(0, 0, 1024, 768);
		graphics.endFill();
		flash.Lib.fscommand("Class", "Class12");
	}
}
