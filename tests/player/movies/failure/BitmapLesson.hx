// SPDX-License-Identifier: Apache-2.0
import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.Sprite;
import flash.events.Event;
import haxe.Timer;

// A lesson that shows a new 1024 x 1024 bitmap on every frame and keeps all it showed, as a
// slide show that never lets go of its slides. Each bitmap costs the player its pixels and
// the copy it draws from. Built with -D late, it plays as it should for its first 4 s and
// then shows three new bitmaps a frame, so that it crosses the memory bound soon after.
class BitmapLesson extends Sprite {
	static inline var SIZE = 1024;
	static inline var PER_FRAME = #if late 3 #else 1 #end;

	var kept:Array<BitmapData> = [];
	var shown:Array<Bitmap> = [];
	var started = Timer.stamp();

	static function main() {
		flash.Lib.current.addChild(new BitmapLesson());
	}

	function new() {
		super();
		graphics.beginFill(0x2B5797);
		graphics.drawRect(0, 0, 1024, 768);
		graphics.endFill();
		for (i in 0...PER_FRAME) {
			var bitmap = new Bitmap();
			bitmap.x = i * 8;
			addChild(bitmap);
			shown.push(bitmap);
		}
		addEventListener(Event.ENTER_FRAME, step);
	}

	function step(_) {
		#if late
		if (Timer.stamp() - started < 4)
			return;
		#end
		for (place in shown) {
			var made = kept.length;
			// A colour of its own, and a few pixels more, so that no two are alike.
			var bitmap = new BitmapData(SIZE, SIZE, false, 0x102030 + made * 0x010305);
			for (i in 0...16)
				bitmap.setPixel((made * 37 + i * 61) % SIZE, i * 64, 0xFFFFFF);
			kept.push(bitmap);
			place.bitmapData = bitmap;
		}
	}
}
