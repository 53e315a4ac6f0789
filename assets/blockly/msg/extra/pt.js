// The block editor's messages that Blockly's Portuguese file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Fechar";
Blockly.Msg["COPY_SHORTCUT"] = "Copiar";
Blockly.Msg["CUT_SHORTCUT"] = "Cortar";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Editar o conteúdo do bloco";
Blockly.Msg["HELP_PROMPT"] = "Prima %1 para obter ajuda sobre o teclado";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Use as setas para mover e depois %1 para aceitar a posição";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Copiado. Prima %1 para colar.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Cortado. Prima %1 para colar.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Mantenha %1 premido e use as setas para mover livremente; depois %2 para aceitar a posição";
Blockly.Msg["MOVE_BLOCK"] = "Mover bloco";
Blockly.Msg["PASTE_SHORTCUT"] = "Colar";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Navegação no código";
Blockly.Msg["SHORTCUTS_EDITING"] = "Edição";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Geral";
Blockly.Msg["UNKNOWN"] = "Desconhecido";
