// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;
import flash.events.Event;

// A lesson that draws nothing: all that shows of it is its background colour. On its tenth
// frame it reports that it runs.
class BackgroundLesson extends Sprite {
	var frames = 0;

	static function main() {
		flash.Lib.current.addChild(new BackgroundLesson());
	}

	function new() {
		super();
		addEventListener(Event.ENTER_FRAME, step);
	}

	function step(_) {
		if (++frames == 10)
			flash.Lib.fscommand("lesson", "running");
	}
}
