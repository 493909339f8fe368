// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;

// A lesson built at a given Flash version (-swf-version). From Flash 10 on it overrides
// DisplayObject.z, as Flex's UIComponent does: a loader that hides the Flash 10 API from its
// lessons fails this one's verification, and it never runs. Once running, it reports its SWF
// version and which of the later Flash APIs it sees.
class VersionLesson extends Sprite {
	static function main() {
		var lesson = new VersionLesson();
		flash.Lib.current.addChild(lesson);
		// The movie's own header is readable once the loader has it whole.
		flash.Lib.current.loaderInfo.addEventListener(flash.events.Event.INIT, function(_) lesson.report());
	}

	#if flash10
	var setterCalls = 0;

	override function set_z(value:Float):Float {
		++setterCalls;
		return super.set_z(value);
	}
	#end

	function new() {
		super();
		graphics.beginFill(0x2B5797);
		graphics.drawRect(0, 0, 1024, 768);
		graphics.endFill();
	}

	function report() {
		var seen = ["swf=" + flash.Lib.current.loaderInfo.swfVersion];
		#if flash10
		// Ruffle keeps no z of its own; what counts is that the override took the write.
		z = 7;
		seen.push("zSetter=" + setterCalls);
		#end
		#if flash11 // SWF 13
		seen.push("isPlaying=" + sees(flash.Lib.current, "isPlaying"));
		#end
		#if flash17 // SWF 28
		var profiles = Type.resolveClass("flash.display3D.Context3DProfile");
		seen.push("standardExtended=" + sees(profiles, "STANDARD_EXTENDED"));
		#end
		flash.Lib.fscommand("version", seen.join(" "));
	}

	// Whether a name of the player's API is there for this movie: names of later versions
	// than the one lessons are given read as absent.
	static function sees(owner:Dynamic, name:String):Int {
		return owner != null && Reflect.field(owner, name) != null ? 1 : 0;
	}
}
