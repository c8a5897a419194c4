// The formula language of skins (2*x^2 - 1, if(x > 0.5, 1, 0), min(x, y) * gain); the C
// lexer and parser are generated from this file at build time.
grammar Formula;

options {
  language = C;
  output = AST;
  ASTLabelType = pANTLR3_BASE_TREE;
  tokenVocab = FormulaVocabulary;
}

tokens {
  PARAM;
  NEGATE;
}

// Token types are fixed by FormulaVocabulary.tokens: the builders switch on them.
// Every binary operator level is left-associative, power included: 2^3^2 is (2^3)^2.
// A prefix operator applies to a primary expression only, so -2^2 is (-2)^2 and --1
// is a syntax error. Lexical errors are reported and skipped; only syntax errors are
// counted against the parse.

formula
  : logicalExpression EOF!
  ;

logicalExpression
  : andExpression (OR^ andExpression)*
  ;

andExpression
  : equalityExpression (AND^ equalityExpression)*
  ;

equalityExpression
  : comparisonExpression ((EQUALS | NOTEQUALS)^ comparisonExpression)*
  ;

comparisonExpression
  : additiveExpression ((LTH | LTEQ | GT | GTEQ)^ additiveExpression)*
  ;

additiveExpression
  : multiplicativeExpression ((PLUS | MINUS)^ multiplicativeExpression)*
  ;

multiplicativeExpression
  : powerExpression ((MULT | DIV | MOD)^ powerExpression)*
  ;

powerExpression
  : unaryExpression (POW^ unaryExpression)*
  ;

unaryExpression
  : primaryExpression
  | NOT^ primaryExpression
  | MINUS primaryExpression -> ^(NEGATE primaryExpression)
  ;

// Parentheses leave no node.
primaryExpression
  : '('! logicalExpression ')'!
  | value
  ;

// An identifier followed by '(' is a call, otherwise a parameter.
value
  : INTEGER
  | FLOAT
  | DATETIME
  | BOOLEAN
  | STRING
  | functionCall
  | parameter
  ;

functionCall
  : IDENT^ '('! (logicalExpression (','! logicalExpression)*)? ')'!
  ;

parameter
  : IDENT -> ^(PARAM IDENT)
  ;

// Input is read byte by byte: a byte of 128 or more is a character of that value.
STRING
  : '\'' (EscapeSequence | ('\u0020'..'\u0026' | '\u0028'..'\u005B' | '\u005D'..'\uFFFF'))* '\''
  ;

// Keywords are lower case only; a longer identifier wins over a keyword.
OR : 'or' | '||' ;
AND : 'and' | '&&' ;
EQUALS : '==' | '=' ;
NOTEQUALS : '!=' | '<>' ;
LTH : '<' ;
LTEQ : '<=' ;
GT : '>' ;
GTEQ : '>=' ;
PLUS : '+' ;
MINUS : '-' ;
MULT : '*' ;
DIV : '/' ;
MOD : '%' ;
POW : '^' ;
NOT : '!' | 'not' ;

// No sign, no exponent: 1e3 is the integer 1 followed by the identifier e3.
INTEGER : ('0'..'9')+ ;
FLOAT : ('0'..'9')* '.' ('0'..'9')+ ;

DATETIME : '#' (~'#')* '#' ;

BOOLEAN : 'true' | 'false' ;

// Dots and brackets belong to names: dsp.input1 and band[2].gain are single names.
IDENT
  : ('a'..'z' | 'A'..'Z' | '_' | '$') ('a'..'z' | 'A'..'Z' | '_' | '$' | '0'..'9' | '.' | '[' | ']')*
  ;

fragment EscapeSequence
  : '\\' ('n' | 'r' | 't' | '\'' | '\\' | UnicodeEscape)
  ;

fragment UnicodeEscape
  : 'u' HexDigit HexDigit HexDigit HexDigit
  ;

fragment HexDigit
  : '0'..'9' | 'a'..'f' | 'A'..'F'
  ;

WS : (' ' | '\t' | '\n' | '\f' | '\r') { $channel = HIDDEN; } ;
