import flash.display.Sprite;
import flash.events.MouseEvent;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;

// One lesson of the demo course, built once per lesson code (-D lesson=NN).
// With -D autonext it sends its next command from its first frame, as the
// switching benchmark needs; with -D dwell=MS as well, it marks its first frame
// with a command that no window acts on and sends its next command MS later.
class Lesson extends Sprite {
	static var GROUP_SIZES = [4, 4, 3, 6];
	static var NUMERALS = ["一", "二", "三", "四"];

	#if !lesson
	#error "build with -D lesson=NN, the lesson code"
	#end
	static var CODE:Int = Std.parseInt(haxe.macro.Compiler.getDefine("lesson"));

	#if dwell
	static var DWELL_MS:Int = Std.parseInt(haxe.macro.Compiler.getDefine("dwell"));
	#end

	var group:Int;
	var lesson:Int;

	static function main() {
		flash.Lib.current.addChild(new Lesson());
	}

	function new() {
		super();
		group = Std.int(CODE / 10);
		lesson = CODE % 10;
		var next = nextCommand();

		graphics.beginFill(0xF2F5FA);
		graphics.drawRect(0, 0, 1024, 768);
		graphics.endFill();
		graphics.beginFill(0x2B5797);
		graphics.drawRect(0, 0, 1024, 120);
		graphics.endFill();
		// The lesson's mark: a corner in a colour that carries the code, so that
		// a look at the screen tells which lesson is showing.
		graphics.beginFill(markColour(CODE));
		graphics.drawRect(0, 728, 64, 40);
		graphics.endFill();

		addChild(label("第" + NUMERALS[group - 1] + "组 第" + lesson + "课", 56, 0xFFFFFF, 0, 24, 1024));
		addChild(label("车险理赔理论课程 · 课程代码 " + CODE, 26, 0x333333, 0, 260, 1024));

		var nextTitle = next[0] == "Class" ? "下一课" : next[0] == "Group" ? "下一组" : "课程结束，返回菜单";
		addChild(button(nextTitle, next[0], next[1], 67, 560));
		addChild(button("返回菜单", "Return", "", 297, 560));
		addChild(button("最小化", "MINI", "", 527, 560));
		addChild(button("退出", "Quit", "", 757, 560));

		#if (autonext && dwell)
		flash.Lib.fscommand("FirstFrame", "");
		haxe.Timer.delay(function() flash.Lib.fscommand(next[0], next[1]), DWELL_MS);
		#elseif autonext
		flash.Lib.fscommand(next[0], next[1]);
		#end
	}

	// The next lesson of the course, the first of the next group at a group's end,
	// or back to the menu after the last lesson.
	function nextCommand():Array<String> {
		if (lesson < GROUP_SIZES[group - 1])
			return ["Class", "Class" + group + "_" + (lesson + 1)];
		if (group < GROUP_SIZES.length)
			return ["Group", "Group" + (group + 1)];
		#if autonext
		// The benchmark goes round the course for as long as it runs.
		return ["Group", "Group1"];
		#else
		return ["Return", ""];
		#end
	}

	// Codes 11 to 46 five steps apart in red, well beyond the renderer's rounding.
	public static function markColour(code:Int):Int {
		return ((code * 5) << 16) | (90 << 8) | 165;
	}

	static function label(text:String, size:Int, colour:Int, x:Float, y:Float, width:Float):TextField {
		var field = new TextField();
		field.defaultTextFormat = new TextFormat("_sans", size, colour, true, null, null, null, null, TextFormatAlign.CENTER);
		field.selectable = false;
		field.mouseEnabled = false;
		field.width = width;
		field.height = size * 1.6;
		field.x = x;
		field.y = y;
		field.text = text;
		return field;
	}

	static function button(title:String, command:String, argument:String, x:Float, y:Float):Sprite {
		var button = new Sprite();
		button.graphics.beginFill(0x2B5797);
		button.graphics.drawRoundRect(0, 0, 200, 64, 16, 16);
		button.graphics.endFill();
		button.addChild(label(title, title.length > 4 ? 18 : 24, 0xFFFFFF, 0, title.length > 4 ? 18 : 14, 200));
		button.x = x;
		button.y = y;
		button.buttonMode = true;
		button.useHandCursor = true;
		button.addEventListener(MouseEvent.CLICK, function(_) flash.Lib.fscommand(command, argument));
		return button;
	}
}
