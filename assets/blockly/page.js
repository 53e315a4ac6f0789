// The coding page's block editor. The application talks to it only through
// the functions on window below, which it evaluates in the page:
//   getCode()            the Python program the blocks generate
//   takeCode()           the same at a press of Upload or of the layout
//                        switch: a field's editor still open closes first,
//                        its value kept
//   sendTempUnit(label)  the temperature unit chosen in the settings (a string)
//   readJsonFromHost(ws) loads a workspace saved earlier (a JSON value)
//   sendJsonToHost()     the workspace as a JSON value
//   closeOpenMenu()      Escape: closes what the page has open (true), or
//                        false when nothing was (the application's Escape)
(function () {
  'use strict';

  var LANGUAGES = ['en', 'uk', 'de', 'es', 'pt', 'ru', 'pl', 'bg', 'fr', 'sk', 'it',
                   'he', 'ro', 'cs', 'el', 'vi', 'ar', 'da', 'sv', 'lt', 'lv', 'th'];
  var RIGHT_TO_LEFT = ['he', 'ar'];

  var requested = new URLSearchParams(window.location.search).get('lang');
  var lang = LANGUAGES.indexOf(requested) >= 0 ? requested : 'en';
  var rtl = RIGHT_TO_LEFT.indexOf(lang) >= 0;
  document.documentElement.lang = lang;
  document.documentElement.dir = rtl ? 'rtl' : 'ltr';
  // Only a name from the list above reaches an address. The messages load
  // before the page's content, so the workspace starts in its language: the
  // English ones first, so that whatever a language lacks reads in English,
  // then the language's own, then ours completing them.
  document.write('<script src="msg/en.js"><\/script>');
  if (lang !== 'en') {
    document.write('<script src="msg/' + lang + '.js"><\/script>');
    document.write('<script src="msg/extra/' + lang + '.js"><\/script>');
  }

  // The page's own texts: keys of the application's language files, which the
  // application's server gives at /i18n/<code>.json. A key the language lacks
  // reads in English; the workspace is shown only once they are known.
  var texts = {};
  var englishTexts = {};

  function text(file, key) {
    var value = Object.prototype.hasOwnProperty.call(file, key) ? file[key] : '';
    return typeof value === 'string' ? value : '';
  }

  function translate(key) {
    return text(texts, key) || text(englishTexts, key) || key;
  }

  function fetchTexts(code) {
    return fetch('/i18n/' + code + '.json', { cache: 'no-cache' })
      .then(function (response) {
        if (!response.ok)
          throw new Error('HTTP ' + response.status);
        return response.json();
      })
      .then(function (json) { return json !== null && typeof json === 'object' ? json : {}; })
      .catch(function (error) {
        console.error('The texts of "' + code + '" could not be read: ' + error);
        return {};
      });
  }

  var textsReady = Promise.all([fetchTexts('en'), lang === 'en' ? Promise.resolve({}) : fetchTexts(lang)])
    .then(function (files) {
      englishTexts = files[0];
      texts = lang === 'en' ? files[0] : files[1];
    });

  var workspace = null;
  var pendingWorkspace = null;
  var temperatureUnit = '';

  // Default inputs of the toolbox's blocks (shadow blocks, replaced by any block
  // dropped on them), so a block runs as it is dragged out: a repeat without a
  // count would generate range(0).
  function numberInput(n) { return { shadow: { type: 'math_number', fields: { NUM: n } } }; }
  function textInput(t) { return { shadow: { type: 'text', fields: { TEXT: t } } }; }
  var defaultInputs = {
    controls_repeat_ext: { TIMES: numberInput(10) },
    controls_for: { FROM: numberInput(1), TO: numberInput(10), BY: numberInput(1) },
    math_arithmetic: { A: numberInput(0), B: numberInput(0) },
    math_single: { NUM: numberInput(0) },
    math_trig: { NUM: numberInput(0) },
    math_number_property: { NUMBER_TO_CHECK: numberInput(0) },
    math_round: { NUM: numberInput(0) },
    math_modulo: { DIVIDEND: numberInput(0), DIVISOR: numberInput(1) },
    math_constrain: { VALUE: numberInput(0), LOW: numberInput(0), HIGH: numberInput(100) },
    math_random_int: { FROM: numberInput(1), TO: numberInput(100) },
    math_atan2: { X: numberInput(0), Y: numberInput(0) },
    text_append: { TEXT: textInput('') },
    text_length: { VALUE: textInput('') },
    text_isEmpty: { VALUE: textInput('') },
    text_changeCase: { TEXT: textInput('') },
    text_trim: { TEXT: textInput('') },
    text_count: { SUB: textInput(''), TEXT: textInput('') },
    text_replace: { FROM: textInput(''), TO: textInput(''), TEXT: textInput('') },
    text_reverse: { TEXT: textInput('') },
    text_print: { TEXT: textInput('') },
    text_prompt_ext: { TEXT: textInput('') },
    lists_repeat: { NUM: numberInput(5) },
    lists_split: { DELIM: textInput(',') }
  };

  function category(name, colour, blocks) {
    return {
      kind: 'category',
      name: name,
      colour: colour,
      contents: blocks.map(function (type) {
        var block = { kind: 'block', type: type };
        if (defaultInputs[type])
          block.inputs = defaultInputs[type];
        return block;
      })
    };
  }

  function toolbox() {
    return {
      kind: 'categoryToolbox',
      contents: [
        category(translate("Logic"), '210', ['controls_if', 'logic_compare', 'logic_operation', 'logic_negate',
                                  'logic_boolean', 'logic_null', 'logic_ternary']),
        category(translate("Loops"), '120', ['controls_repeat_ext', 'controls_whileUntil', 'controls_for',
                                  'controls_forEach', 'controls_flow_statements']),
        category(translate("Math"), '230', ['math_number', 'math_arithmetic', 'math_single', 'math_trig',
                                 'math_constant', 'math_number_property', 'math_round', 'math_on_list',
                                 'math_modulo', 'math_constrain', 'math_random_int', 'math_random_float',
                                 'math_atan2']),
        category(translate("Text"), '160', ['text', 'text_join', 'text_append', 'text_length',
                                 'text_isEmpty', 'text_indexOf', 'text_charAt', 'text_getSubstring',
                                 'text_changeCase', 'text_trim', 'text_count', 'text_replace',
                                 'text_reverse', 'text_print', 'text_prompt_ext']),
        category(translate("Lists"), '260', ['lists_create_empty', 'lists_create_with', 'lists_repeat', 'lists_length',
                                  'lists_isEmpty', 'lists_indexOf', 'lists_getIndex', 'lists_setIndex',
                                  'lists_getSublist', 'lists_split', 'lists_sort', 'lists_reverse']),
        { kind: 'sep' },
        { kind: 'category', name: translate("Variables"), colour: '330', custom: 'VARIABLE' },
        { kind: 'category', name: translate("Functions"), colour: '290', custom: 'PROCEDURE' }
      ]
    };
  }

  function start() {
    document.title = translate("Blocks");
    workspace = Blockly.inject('blocklyDiv', {
      toolbox: toolbox(),
      rtl: rtl,
      media: 'media/',
      trashcan: true,
      sounds: true,
      grid: { spacing: 25, length: 3, colour: '#dddddd', snap: true },
      zoom: { controls: true, wheel: true, startScale: 1.0, maxScale: 3, minScale: 0.3, scaleSpeed: 1.2 },
      move: { scrollbars: true, drag: true, wheel: false }
    });
    if (pendingWorkspace !== null) {
      var kept = pendingWorkspace;
      pendingWorkspace = null;
      load(kept);
    }
  }

  function load(json) {
    try {
      Blockly.Events.disable();
      try {
        Blockly.serialization.workspaces.load(json, workspace);
      } finally {
        Blockly.Events.enable();
      }
      return true;
    } catch (error) {
      console.error('The workspace could not be loaded: ' + error);
      return false;
    }
  }

  window.getCode = function () {
    if (!workspace)
      return '';
    return python.pythonGenerator.workspaceToCode(workspace);
  };

  // The blocks as they are at the press: a field's editor still open (a
  // number being typed, a drop-down) closes with its value kept, as a click
  // elsewhere in the page closes it, and the program comes from the blocks
  // as they then are.
  window.takeCode = function () {
    if (!workspace)
      return '';
    if (Blockly.WidgetDiv.isVisible())
      Blockly.WidgetDiv.hide();
    if (Blockly.DropDownDiv.isVisible())
      Blockly.DropDownDiv.hideWithoutAnimation();
    return window.getCode();
  };

  window.sendTempUnit = function (label) {
    temperatureUnit = typeof label === 'string' ? label : '';
    return temperatureUnit;
  };

  window.temperatureUnit = function () { return temperatureUnit; };

  window.readJsonFromHost = function (json) {
    if (json === null || typeof json !== 'object')
      return false;
    if (!workspace) {
      // The page is still starting: the workspace loads once it is ready.
      pendingWorkspace = json;
      return true;
    }
    return load(json);
  };

  // A page still starting gives back the workspace it was handed, or null.
  window.sendJsonToHost = function () {
    return workspace ? Blockly.serialization.workspaces.save(workspace) : pendingWorkspace;
  };

  window.isBlockEditorReady = function () { return workspace !== null; };

  // Escape pressed in the page closes the innermost thing open there: a
  // context menu, a field's drop-down or editor (a text being edited goes back
  // to its old value, as Escape does in it), then a toolbox category's flyout
  // or the trashcan's. Only an Escape with nothing open is the application's,
  // which leaves the coding page: false then.
  window.closeOpenMenu = function () {
    if (!workspace)
      return false;
    if (Blockly.WidgetDiv.isVisible() || Blockly.DropDownDiv.isVisible()) {
      var editing = document.activeElement;
      var widget = Blockly.WidgetDiv.getDiv();
      if (editing && widget && widget.contains(editing))
        editing.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true }));
      Blockly.WidgetDiv.hide();
      Blockly.DropDownDiv.hideWithoutAnimation();
      return true;
    }
    var toolbox = workspace.getToolbox();
    var flyout = toolbox && toolbox.getFlyout();
    if (flyout && flyout.isVisible()) {
      toolbox.clearSelection();
      return true;
    }
    if (workspace.trashcan && workspace.trashcan.contentsIsOpen()) {
      workspace.trashcan.closeFlyout();
      return true;
    }
    return false;
  };

  var domReady = new Promise(function (resolve) {
    window.addEventListener('DOMContentLoaded', resolve);
  });
  Promise.all([domReady, textsReady]).then(start);
  window.addEventListener('resize', function () {
    if (workspace)
      Blockly.svgResize(workspace);
  });
})();
