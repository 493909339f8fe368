// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.net.URLLoader;
import flash.net.URLRequest;

// A lesson that asks for its notes from a web address on every frame, as movies made for a
// browser do; the player's page refuses the request. On its tenth frame it reports that it
// still runs.
class ConsoleLesson extends Sprite {
	var frames = 0;

	static function main() {
		flash.Lib.current.addChild(new ConsoleLesson());
	}

	function new() {
		super();
		graphics.beginFill(0x2B5797);
		graphics.drawRect(0, 0, 1024, 768);
		graphics.endFill();
		addEventListener(Event.ENTER_FRAME, step);
	}

	function step(_) {
		var notes = new URLLoader();
		notes.addEventListener(IOErrorEvent.IO_ERROR, function(_) {});
		notes.load(new URLRequest("http://127.0.0.1:9/notes.txt"));
		if (++frames == 10)
			flash.Lib.fscommand("lesson", "running");
	}
}
