import flash.display.Loader;
import flash.display.LoaderInfo;
import flash.events.Event;
import flash.external.ExternalInterface;
import flash.net.URLLoader;
import flash.net.URLLoaderDataFormat;
import flash.net.URLRequest;
import flash.system.ApplicationDomain;
import flash.system.LoaderContext;
import flash.text.TextField;
import flash.utils.ByteArray;

// The lesson loader: the host names a lesson file through mySetText; the file's
// shifted prefix is undone in place and the movie is shown inside this one.
class Load1 {
	#if !lesson_prefix_length
	#error "build with -D lesson_prefix_length=N, the packer's prefix length"
	#end
	static var PREFIX_LENGTH:Int = Std.parseInt(haxe.macro.Compiler.getDefine("lesson_prefix_length"));

	static var fileName:TextField;
	static var urlLoader:URLLoader;

	static function main() {
		// Haxe's start-up pins the stage to the top left; the host's ShowAll centres it.
		flash.Lib.current.stage.align = cast "";
		fileName = new TextField();
		flash.Lib.current.addChild(fileName);
		fileName.visible = false;
		ExternalInterface.addCallback("mySetText", mySetText);
		urlLoader = new URLLoader();
	}

	static function mySetText(path:String):Void {
		fileName.text = path;
		urlLoader.dataFormat = URLLoaderDataFormat.BINARY;
		urlLoader.addEventListener(Event.COMPLETE, onLoaded);
		urlLoader.load(new URLRequest(fileName.text));
	}

	static function onLoaded(event:Event):Void {
		var bytes:ByteArray = cast(event.target, URLLoader).data;
		var length:Int = bytes.length;
		var n = length < PREFIX_LENGTH ? length : PREFIX_LENGTH;
		bytes.position = 0;
		for (i in 0...n)
			bytes.writeByte((bytes[i] - i) & 0xFF);
		var loader = new Loader();
		loader.contentLoaderInfo.addEventListener(Event.COMPLETE, onBytesLoaded);
		// A domain of its own: the lesson is a Haxe movie too, and in a child domain its
		// runtime classes would resolve to the loader's, stripped of what the loader never uses.
		loader.loadBytes(bytes, new LoaderContext(false, new ApplicationDomain()));
	}

	static function onBytesLoaded(event:Event):Void {
		// The loader, not its content: a loader of SWF 10 or later may not move an
		// ActionScript 2 lesson out of its Loader (Error #2180), and then would show none.
		flash.Lib.current.addChild(cast(event.target, LoaderInfo).loader);
		// Tells the host that the lesson is on the stage and takes input from now on.
		flash.Lib.fscommand("veradane:lessonShown", "");
	}
}
