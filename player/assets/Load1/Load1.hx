// SPDX-License-Identifier: Apache-2.0
import flash.display.Loader;
import flash.events.ErrorEvent;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.SecurityErrorEvent;
import flash.external.ExternalInterface;
import flash.net.URLLoader;
import flash.net.URLLoaderDataFormat;
import flash.net.URLRequest;
import flash.system.ApplicationDomain;
import flash.system.LoaderContext;
import flash.utils.ByteArray;

// The lesson loader: the host names a lesson file through mySetText; the file's
// shifted prefix is undone in place and the movie is shown inside this one.
// A lesson file that cannot be read or holds no movie is reported with the fscommand
// "veradane:lessonFailed", its argument saying why. (Ruffle 0.6.0 sends no
// UncaughtErrorEvent for a loaded movie's errors; the host hears of those from Ruffle.)
// Before that, the host may name the lesson likely to come through prepare: its file is read
// and unshifted while the loader waits, and reported with "veradane:prepared" (or
// "veradane:prepareFailed", why in the argument); mySetText of that file then only shows it.
// Nothing of the lesson runs before mySetText, and a prepared file that could not be read is
// read again for mySetText, which reports its failure as for any other file.
class Load1 {
	#if !lesson_prefix_length
	#error "build with -D lesson_prefix_length=N, the packer's prefix length"
	#end
	static var PREFIX_LENGTH:Int = Std.parseInt(haxe.macro.Compiler.getDefine("lesson_prefix_length"));

	static var urlLoader:URLLoader;
	static var loader:Loader;
	static var failed = false;
	static var shown = false;
	static var frameRate:Float;
	static var lessonColour:Null<Int>;
	static var asked = false;
	static var requested:String; // mySetText's path
	// The file being prepared as the host named it, its key, and once read its movie and
	// background colour.
	static var preparedPath:String;
	static var preparedKey:String;
	static var preparing:URLLoader;
	static var preparedMovie:ByteArray;
	static var preparedColour:Null<Int>;

	static function main() {
		// Haxe's start-up pins the stage to the top left; the host's ShowAll centres it.
		flash.Lib.current.stage.align = cast "";
		frameRate = flash.Lib.current.stage.frameRate;
		ExternalInterface.addCallback("mySetText", mySetText);
		ExternalInterface.addCallback("prepare", prepare);
		urlLoader = new URLLoader();
		urlLoader.addEventListener(IOErrorEvent.IO_ERROR, onReadFailed);
		urlLoader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, onReadFailed);
		// mySetText is there from now on: the host need not wait for more frames.
		flash.Lib.fscommand("veradane:ready", "");
	}

	static function mySetText(path:String):Void {
		// The lesson's first frame runs at the loader's next frame after its bytes came: at the
		// loader's own rate that frame was up to a whole 1/24 s away. Until the lesson has
		// shown, the loader's frames come as often as the screen's.
		flash.Lib.current.stage.frameRate = 60;
		asked = true;
		requested = path;
		if (preparedKey != null && preparedKey == key(path)) {
			if (preparedMovie != null)
				show(preparedMovie, preparedColour);
			// else its bytes are on their way: onPrepared shows them.
			preparedMovie = null;
			return;
		}
		dropPrepared();
		read(path);
	}

	static function read(path:String):Void {
		// Only the request needs the name: a text field holding it cost glyph lookups in the
		// CJK face at every lesson.
		urlLoader.dataFormat = URLLoaderDataFormat.BINARY;
		urlLoader.addEventListener(Event.COMPLETE, onLoaded);
		urlLoader.load(new URLRequest(path));
	}

	// The path as the host's folder names it: the request's "BAK\\11.bak " is "BAK/11.bak".
	static function key(path:String):String {
		var name = StringTools.replace(StringTools.trim(path), "\\", "/");
		while (name.indexOf("//") >= 0)
			name = StringTools.replace(name, "//", "/");
		return name;
	}

	static function prepare(path:String):Void {
		if (asked)
			return;
		dropPrepared();
		preparedPath = path;
		preparedKey = key(path);
		preparing = new URLLoader();
		preparing.dataFormat = URLLoaderDataFormat.BINARY;
		preparing.addEventListener(Event.COMPLETE, onPrepared);
		preparing.addEventListener(IOErrorEvent.IO_ERROR, onPrepareFailed);
		preparing.addEventListener(SecurityErrorEvent.SECURITY_ERROR, onPrepareFailed);
		preparing.load(new URLRequest(path));
	}

	static function onPrepared(event:Event):Void {
		if (event.target != preparing)
			return;
		preparing = null;
		var bytes:ByteArray = cast(event.target, URLLoader).data;
		unshift(bytes);
		if (!isMovie(bytes)) {
			prepareFailed("the lesson file holds no Flash movie");
			return;
		}
		var colour = backgroundColour(bytes);
		if (asked) {
			preparedMovie = null;
			show(bytes, colour);
			return;
		}
		preparedMovie = bytes;
		preparedColour = colour;
		flash.Lib.fscommand("veradane:prepared", preparedPath);
	}

	static function onPrepareFailed(event:ErrorEvent):Void {
		if (event.target != preparing)
			return;
		preparing = null;
		prepareFailed("the lesson file cannot be read: " + event.text);
	}

	// The file is read again when asked for; that read reports what is wrong with it.
	static function prepareFailed(reason:String):Void {
		dropPrepared();
		if (asked)
			read(requested);
		else
			flash.Lib.fscommand("veradane:prepareFailed", reason);
	}

	static function dropPrepared():Void {
		if (preparing != null) {
			preparing.removeEventListener(Event.COMPLETE, onPrepared);
			preparing.removeEventListener(IOErrorEvent.IO_ERROR, onPrepareFailed);
			preparing.removeEventListener(SecurityErrorEvent.SECURITY_ERROR, onPrepareFailed);
		}
		preparing = null;
		preparedPath = null;
		preparedKey = null;
		// Its memory at once, for the lesson read in its place.
		if (preparedMovie != null)
			preparedMovie.clear();
		preparedMovie = null;
		preparedColour = null;
	}

	static function onLoaded(event:Event):Void {
		var bytes:ByteArray = cast(event.target, URLLoader).data;
		unshift(bytes);
		// Ruffle takes bytes that are no movie without a word and never completes them.
		if (!isMovie(bytes)) {
			fail("the lesson file holds no Flash movie");
			return;
		}
		show(bytes, backgroundColour(bytes));
	}

	static function unshift(bytes:ByteArray):Void {
		var length:Int = bytes.length;
		var n = length < PREFIX_LENGTH ? length : PREFIX_LENGTH;
		bytes.position = 0;
		for (i in 0...n)
			bytes.writeByte((bytes[i] - i) & 0xFF);
	}

	static function show(bytes:ByteArray, colour:Null<Int>):Void {
		// Shown with the lesson's first frame: until then the stage keeps the host's colour.
		lessonColour = colour;
		loader = new Loader();
		loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, onBytesFailed);
		// The loader, not its content: a loader of SWF 10 or later may not move an
		// ActionScript 2 lesson out of its Loader (Error #2180), and then would show none.
		flash.Lib.current.addChild(loader);
		// The lesson counts as shown once its first frame has run, not at the Loader's COMPLETE:
		// a lesson that leaves on its first frame is gone before that ever comes. Ruffle adds
		// the lesson to the Loader right after its first frame's scripts; the end of a frame
		// with the lesson there is the rule for a movie that Ruffle adds without an event.
		loader.addEventListener(Event.ADDED, onLessonFrame);
		flash.Lib.current.addEventListener(Event.EXIT_FRAME, onLessonFrame);
		// A domain of its own: the lesson is a Haxe movie too, and in a child domain its
		// runtime classes would resolve to the loader's, stripped of what the loader never uses.
		loader.loadBytes(bytes, new LoaderContext(false, new ApplicationDomain()));
	}

	static function onLessonFrame(event:Event):Void {
		if (shown || loader.content == null)
			return;
		shown = true;
		if (lessonColour != null)
			flash.Lib.current.stage.color = lessonColour;
		flash.Lib.current.stage.frameRate = frameRate;
		loader.removeEventListener(Event.ADDED, onLessonFrame);
		flash.Lib.current.removeEventListener(Event.EXIT_FRAME, onLessonFrame);
		// Tells the host that the lesson is on the stage and takes input from now on.
		flash.Lib.fscommand("veradane:lessonShown", "");
	}

	static function onReadFailed(event:ErrorEvent):Void {
		fail("the lesson file cannot be read: " + event.text);
	}

	static function onBytesFailed(event:IOErrorEvent):Void {
		fail("the lesson movie cannot be loaded: " + event.text);
	}

	static function fail(reason:String):Void {
		if (failed)
			return;
		failed = true;
		flash.Lib.current.stage.frameRate = frameRate;
		flash.Lib.fscommand("veradane:lessonFailed", reason);
	}

	static function isMovie(bytes:ByteArray):Bool {
		if (bytes.length < 8)
			return false;
		var first = bytes[0];
		return (first == "F".code || first == "C".code || first == "Z".code) && bytes[1] == "W".code
			&& bytes[2] == "S".code;
	}

	// The colour of the lesson's SetBackgroundColor tag, shown behind it in place of ours;
	// null when it has none before its first frame or cannot be read (LZMA-compressed movies).
	// An uncompressed movie is read where it is: a copy of a big lesson's bytes cost its switch
	// the copy and as much memory again.
	static function backgroundColour(movie:ByteArray):Null<Int> {
		if (movie[0] == "F".code)
			return colourTag(movie, 8);
		if (movie[0] != "C".code)
			return null;
		var body = new ByteArray();
		body.writeBytes(movie, 8);
		var colour:Null<Int> = null;
		try {
			body.uncompress();
			colour = colourTag(body, 0);
		} catch (e:Dynamic) {}
		body.clear();
		return colour;
	}

	// The tags of a movie's body from start on, the header's rectangle first.
	static function colourTag(body:ByteArray, start:Int):Null<Int> {
		var end:Int = body.length;
		if (end < start + 1)
			return null;
		var rectBits = 5 + 4 * (body[start] >> 3);
		var at = start + ((rectBits + 7) >> 3) + 4; // the stage's rectangle, frame rate and count
		while (at + 2 <= end) {
			var header = body[at] | body[at + 1] << 8;
			at += 2;
			var code = header >> 6;
			var size = header & 0x3F;
			if (size == 0x3F) {
				if (at + 4 > end)
					return null;
				size = body[at] | body[at + 1] << 8 | body[at + 2] << 16 | body[at + 3] << 24;
				at += 4;
			}
			if (code == 9 && size >= 3 && at + 3 <= end)
				return body[at] << 16 | body[at + 1] << 8 | body[at + 2];
			if (code == 0 || code == 1 || size < 0)
				return null;
			at += size;
		}
		return null;
	}
}
