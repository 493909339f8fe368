// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;
import flash.events.MouseEvent;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;

// One lesson of the demo course, built once per lesson code (-D lesson=NN) from the
// course table that CMake hands over (see course/Course.cmake): the lesson's next
// command, the menu's first command, where the buttons and the mark go and the mark's
// colour. With -D autonext it sends its next command from its first frame, as the
// switching benchmark needs; with -D dwell=MS as well, it marks its first frame with
// a command that no window acts on and sends its next command MS later.
class Lesson extends Sprite {
	static var NUMERALS = ["一", "二", "三", "四", "五", "六", "七", "八", "九"];

	#if !(lesson && lesson_next && course_start && lesson_buttons && lesson_mark && lesson_mark_colour)
	#error "build with the course table's defines (player/Lessons.cmake)"
	#end
	static var CODE:Int = Std.parseInt(haxe.macro.Compiler.getDefine("lesson"));
	// "command:argument"
	static var NEXT:String = haxe.macro.Compiler.getDefine("lesson_next");
	static var COURSE_START:String = haxe.macro.Compiler.getDefine("course_start");
	// left,top,width,height for each of next, menu, minimise and quit, ":" between them
	static var BUTTONS:String = haxe.macro.Compiler.getDefine("lesson_buttons");
	static var MARK:String = haxe.macro.Compiler.getDefine("lesson_mark");
	// red per code, green, blue
	static var MARK_COLOUR:String = haxe.macro.Compiler.getDefine("lesson_mark_colour");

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
		var mark = numbers(MARK);
		graphics.beginFill(markColour(CODE));
		graphics.drawRect(mark[0], mark[1], mark[2], mark[3]);
		graphics.endFill();

		addChild(label("第" + NUMERALS[group - 1] + "组 第" + lesson + "课", 56, 0xFFFFFF, 0, 24, 1024));
		addChild(label("车险理赔理论课程 · 课程代码 " + CODE, 26, 0x333333, 0, 260, 1024));

		var nextTitle = next[0] == "Class" ? "下一课" : next[0] == "Group" ? "下一组" : "课程结束，返回菜单";
		var places = BUTTONS.split(":").map(numbers);
		addChild(button(nextTitle, next[0], next[1], places[0]));
		addChild(button("返回菜单", "Return", "", places[1]));
		addChild(button("最小化", "MINI", "", places[2]));
		addChild(button("退出", "Quit", "", places[3]));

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
		var next = command(NEXT);
		#if autonext
		// The benchmark goes round the course for as long as it runs.
		if (next[0] == "Return")
			return command(COURSE_START);
		#end
		return next;
	}

	static function command(text:String):Array<String> {
		var colon = text.indexOf(":");
		return [text.substr(0, colon), text.substr(colon + 1)];
	}

	static function numbers(text:String):Array<Int> {
		return text.split(",").map(Std.parseInt);
	}

	// Codes 11 to 46 five steps apart in red, well beyond the renderer's rounding.
	public static function markColour(code:Int):Int {
		var rule = numbers(MARK_COLOUR);
		return ((code * rule[0]) << 16) | (rule[1] << 8) | rule[2];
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

	// place: left, top, width, height
	static function button(title:String, command:String, argument:String, place:Array<Int>):Sprite {
		var button = new Sprite();
		button.graphics.beginFill(0x2B5797);
		button.graphics.drawRoundRect(0, 0, place[2], place[3], 16, 16);
		button.graphics.endFill();
		button.addChild(label(title, title.length > 4 ? 18 : 24, 0xFFFFFF, 0, title.length > 4 ? 18 : 14, place[2]));
		button.x = place[0];
		button.y = place[1];
		button.buttonMode = true;
		button.useHandCursor = true;
		button.addEventListener(MouseEvent.CLICK, function(_) flash.Lib.fscommand(command, argument));
		return button;
	}
}
