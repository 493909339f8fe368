// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;
import flash.events.Event;

// A lesson that is built whole and then throws from a frame handler, on every frame from
// its second on, as careless movies do: Flash goes on playing it. On its tenth frame it
// reports that it still runs.
class LateThrowingLesson extends Sprite {
	var frames = 0;

	static function main() {
		flash.Lib.current.addChild(new LateThrowingLesson());
	}

	function new() {
		super();
		graphics.beginFill(0x2B5797);
		graphics.drawRect(0, 0, 1024, 768);
		graphics.endFill();
		addEventListener(Event.ENTER_FRAME, step);
	}

	function step(_) {
		++frames;
		if (frames == 10)
			flash.Lib.fscommand("lesson", "running");
		if (frames >= 2) {
			var missing:Dynamic = null;
			missing.width = frames;
		}
	}
}
