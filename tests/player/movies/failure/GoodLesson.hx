// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;
import flash.events.Event;

// A lesson that builds and runs as it should, in the colour the failing ones use. On its
// tenth frame it reports that it still runs, and at what rate.
class GoodLesson extends Sprite {
	var frames = 0;

	static function main() {
		flash.Lib.current.addChild(new GoodLesson());
	}

	function new() {
		super();
		graphics.beginFill(0x2B5797);
		graphics.drawRect(0, 0, 1024, 768);
		graphics.endFill();
		addEventListener(Event.ENTER_FRAME, step);
	}

	function step(_) {
		if (++frames != 10)
			return;
		// The loader plays its lessons at its own rate, whatever it ran at before they showed.
		flash.Lib.fscommand("lessonFrameRate", Std.string(stage.frameRate));
		flash.Lib.fscommand("lesson", "running");
	}
}
