// SPDX-License-Identifier: Apache-2.0
import flash.display.Sprite;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;

// The courseware's title screen. Enter starts the course, as the entry button does.
class Menu {
	static inline var ENTER_KEY = 13;

	static function main() {
		var root = flash.Lib.current;
		var stage = root.stage;
		// Haxe's start-up code pins the stage to the top left; the player centres it.
		stage.align = cast "";

		var banner = new Sprite();
		banner.graphics.beginFill(0x1F3A5F);
		banner.graphics.drawRect(0, 0, 1024, 200);
		banner.graphics.endFill();
		banner.graphics.beginFill(0xE0A526);
		banner.graphics.drawRect(0, 200, 1024, 8);
		banner.graphics.endFill();
		root.addChild(banner);

		root.addChild(label("Veradane", 30, 0xE0A526, 0, 36, 1024));
		root.addChild(label("汽车保险理赔与查勘定损", 52, 0xFFFFFF, 0, 80, 1024));
		root.addChild(label("理论课程", 34, 0x333333, 0, 270, 1024));
		root.addChild(label("共四个单元 · 十七节课", 22, 0x333333, 0, 330, 1024));

		var enter = button("进入课程", 0x1F3A5F, 362, 420, 300, 84, 36);
		enter.addEventListener(MouseEvent.CLICK, function(_) enterCourse());
		root.addChild(enter);

		var quit = button("退出", 0x6B6B6B, 412, 540, 200, 64, 28);
		quit.addEventListener(MouseEvent.CLICK, function(_) leave());
		root.addChild(quit);

		var corner = button("退出", 0x8B2E2E, 904, 16, 100, 44, 22);
		corner.addEventListener(MouseEvent.CLICK, function(_) leave());
		root.addChild(corner);

		root.addChild(label("按回车键进入课程", 18, 0x333333, 0, 700, 1024));

		stage.addEventListener(KeyboardEvent.KEY_DOWN, function(event:KeyboardEvent) {
			if (event.keyCode == ENTER_KEY)
				enterCourse();
		});
	}

	static function enterCourse() {
		flash.Lib.fscommand("Group", "Group1");
	}

	static function leave() {
		flash.Lib.fscommand("Quit", "");
	}

	static function label(text:String, size:Int, color:Int, x:Float, y:Float, width:Float):TextField {
		var field = new TextField();
		var format = new TextFormat("_sans", size, color, false);
		format.align = TextFormatAlign.CENTER;
		field.defaultTextFormat = format;
		field.selectable = false;
		field.mouseEnabled = false;
		field.text = text;
		field.x = x;
		field.y = y;
		field.width = width;
		field.height = size * 1.6;
		return field;
	}

	static function button(text:String, color:Int, x:Float, y:Float, width:Float, height:Float, size:Int):Sprite {
		var button = new Sprite();
		button.graphics.beginFill(0xFFFFFF);
		button.graphics.drawRoundRect(0, 0, width, height, 18, 18);
		button.graphics.endFill();
		button.graphics.beginFill(color);
		button.graphics.drawRoundRect(2, 2, width - 4, height - 4, 14, 14);
		button.graphics.endFill();
		button.x = x;
		button.y = y;
		button.buttonMode = true;
		button.useHandCursor = true;
		var caption = label(text, size, 0xFFFFFF, 0, (height - size * 1.4) / 2, width);
		button.addChild(caption);
		button.mouseChildren = false;
		return button;
	}
}
