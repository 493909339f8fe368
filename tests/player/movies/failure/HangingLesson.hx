// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;
import flash.events.Event;

// A lesson whose script never yields once its first frame has run: its second frame loops
// forever, and the page's thread with it.
class HangingLesson extends Sprite {
	static function main() {
		flash.Lib.current.addChild(new HangingLesson());
	}

	function new() {
		super();
		graphics.beginFill(0x2B5797);
		graphics.drawRect(0, 0, 1024, 768);
		graphics.endFill();
		addEventListener(Event.ENTER_FRAME, spin);
	}

	function spin(_) {
		var turns = 0;
		while (turns >= 0)
			turns = (turns + 1) & 0xFFFF;
		graphics.drawRect(0, 0, turns, turns);
	}
}
