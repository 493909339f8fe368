// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;
import flash.events.Event;

// A lesson that works for 10 s in every frame after its first: its page answers only between
// frames, for a moment every 10 s.
class SlowFrameLesson extends Sprite {
	static inline var FRAME_WORK_MS = 10000;

	static function main() {
		flash.Lib.current.addChild(new SlowFrameLesson());
	}

	function new() {
		super();
		graphics.beginFill(0x2B5797);
		graphics.drawRect(0, 0, 1024, 768);
		graphics.endFill();
		addEventListener(Event.ENTER_FRAME, work);
	}

	function work(_) {
		var until = flash.Lib.getTimer() + FRAME_WORK_MS;
		var sum = 0;
		while (flash.Lib.getTimer() < until)
			sum = (sum + 1) & 0xFFFF;
		graphics.drawRect(0, 0, sum & 1, 1);
	}
}
