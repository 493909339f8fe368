// SPDX-License-Identifier: Apache-2.0
import flash.external.ExternalInterface;

// A test movie for the player: the host drives it through ExternalInterface callbacks.
class Probe {
	static var count:Int = 0;

	static function main() {
		var stage = flash.Lib.current.stage;
		var box = new flash.display.Sprite();
		box.graphics.beginFill(0x3366CC);
		box.graphics.drawRect(0, 0, 200, 100);
		box.graphics.endFill();
		flash.Lib.current.addChild(box);
		var frames = 0;
		stage.addEventListener(flash.events.Event.ENTER_FRAME, function(_) frames++);
		// The frames run so far, and a new colour for the box.
		ExternalInterface.addCallback("frames", function() {
			return frames;
		});
		ExternalInterface.addCallback("paint", function(colour:Int) {
			box.graphics.clear();
			box.graphics.beginFill(colour);
			box.graphics.drawRect(0, 0, 200, 100);
			box.graphics.endFill();
			return true;
		});
		// Sends back exactly what it was given.
		ExternalInterface.addCallback("send", function(command:String, args:String) {
			flash.Lib.fscommand(command, args);
			return true;
		});
		// Returns its arguments with their types, so the host sees what arrived.
		ExternalInterface.addCallback("describe", function(a:Dynamic, b:Dynamic, c:Dynamic, d:Dynamic, e:Dynamic) {
			var parts = [];
			for (v in [a, b, c, d, e])
				parts.push(Type.typeof(v) + ":" + Std.string(v));
			return parts.join("|");
		});
		ExternalInterface.addCallback("echo", function(value:Dynamic) {
			return value;
		});
		ExternalInterface.addCallback("nothing", function() {});
		ExternalInterface.addCallback("bump", function() {
			return ++count;
		});
		ExternalInterface.addCallback("pair", function() {
			var pair:Array<Dynamic> = [1, "二"];
			return pair;
		});
		flash.Lib.fscommand("started", Std.string(count));
	}
}
