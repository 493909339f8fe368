// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;
import flash.events.Event;
import flash.utils.ByteArray;

// A lesson that keeps every block it allocates, a few each frame, until the player has no
// memory left for it.
class AllocatingLesson extends Sprite {
	static inline var BLOCK = 16 * 1024 * 1024;
	static inline var BLOCKS_PER_FRAME = 4;

	var kept:Array<ByteArray> = [];

	static function main() {
		flash.Lib.current.addChild(new AllocatingLesson());
	}

	function new() {
		super();
		graphics.beginFill(0x2B5797);
		graphics.drawRect(0, 0, 1024, 768);
		graphics.endFill();
		addEventListener(Event.ENTER_FRAME, grow);
	}

	function grow(_) {
		for (i in 0...BLOCKS_PER_FRAME) {
			var block = new ByteArray();
			block.length = BLOCK;
			// Every page written, so that the memory is really taken and not only reserved.
			var at = 0;
			while (at < BLOCK) {
				block[at] = 1;
				at += 4096;
			}
			kept.push(block);
		}
	}
}
