// Every string of the program's own table (resources/*.rc) that the code asks for by a fixed
// id. The ids are named here and nowhere else, so that one test (tests/resources) can hold the
// shipped table against this list: each name below must have its string, and for a
// ...First / ...Last pair every id between them too (a ...First alone starts a run that ends at
// the first missing id). A ...Base names the first id of strings the game's data decides (a
// location's name, a passage of the verse puzzle): those are not checked here.
//
// One definition per line, "inline constexpr int kStr<Name> = <number>;", which the test reads.
#pragma once

// Start-up and shutdown.
inline constexpr int kStrGameTitle = 5;  // the console's Exit question's caption
inline constexpr int kStrResumeCaption = 46;
inline constexpr int kStrResumeText = 47;
inline constexpr int kStrCheckerGameTitle = 15105;
inline constexpr int kStrFrameRate = 16000;
inline constexpr int kStrDirectDrawFailed = 16001;
inline constexpr int kStrOnlyOneCopy = 16002;
inline constexpr int kStrAgentFailed = 16003;
inline constexpr int kStrSoundErrorCaption = 16005;
inline constexpr int kStrSoundErrorText = 16006;
inline constexpr int kStrAgpFailureCaption = 16011;
inline constexpr int kStrAgpFailureText = 16012;
inline constexpr int kStrTheGame = 16019;

// Rooms, the world's loading and the game's files.
inline constexpr int kStrEmergencyComment = 23;
inline constexpr int kStrInsertDisc = 34;
inline constexpr int kStrFileError = 36;
inline constexpr int kStrFileNotFound = 37;
inline constexpr int kStrRoomLoadError = 16015;
inline constexpr int kStrRoomLoadFatal = 16016;
inline constexpr int kStrGoingTo = 16017;
inline constexpr int kStrReturningTo = 16018;
inline constexpr int kStrReloading = 16023;
inline constexpr int kStrFilesNotRead = 16040;
inline constexpr int kStrFilesNotSaved = 16041;
inline constexpr int kStrRoomLoadNotSaved = 16042;
inline constexpr int kStrFilesLeftOut = 16043;
inline constexpr int kStrFilesNeeded = 16044;
// Files that are not game data, each box saying what the file is for and what the run does
// without it.
inline constexpr int kStrResumeSaveKeptAs = 16045;
inline constexpr int kStrResumeSaveKept = 16046;
inline constexpr int kStrSettingsNotRead = 16047;
inline constexpr int kStrRegistryNotRead = 16048;
inline constexpr int kStrPlayerDamaged = 16049;
// Why a file could not be read or written, in the order of FaultReason.
inline constexpr int kStrFaultReasonFirst = 16080;
inline constexpr int kStrFaultReasonLast = 16093;
inline constexpr int kStrLocationBase = 5000;  // + room

// The interpreter and the opcodes that ask the player.
inline constexpr int kStrScriptCaption = 6;
inline constexpr int kStrMissingEntry = 7;
inline constexpr int kStrMoneyQuestion = 8;
inline constexpr int kStrLadderCaption = 9;
inline constexpr int kStrLadderQuestion = 10;
inline constexpr int kStrFinalScoreCaption = 87;
inline constexpr int kStrFinalScoreStart = 88;
inline constexpr int kStrFinalScoreLevel = 89;
inline constexpr int kStrFinalScoreOutOf = 90;
inline constexpr int kStrFinalScorePoints = 91;
inline constexpr int kStrPlayLevelFirst = 7000;  // + play level: "Entertainment", "Gamer"
inline constexpr int kStrPlayLevelLast = 7001;

// Hints.
inline constexpr int kStrHintCaption = 84;
inline constexpr int kStrHintsDisabled = 85;
inline constexpr int kStrGamerHint = 86;

// Movies and their text.
inline constexpr int kStrError = 25;
inline constexpr int kStrTooSmall = 26;
inline constexpr int kStrPauseNotice = 3224;
inline constexpr int kStrMovieNotFound = 16004;
inline constexpr int kStrStandardMpegDevice = 16022;
inline constexpr int kStrMpegDriverError = 16024;
inline constexpr int kStrCheckVideoCard = 16025;
inline constexpr int kStrGraphicsCardError = 16026;
inline constexpr int kStrDvdUnsupported = 16027;

// The game screen's panels.
inline constexpr int kStrDone = 27;
inline constexpr int kStrNext = 28;
inline constexpr int kStrScore = 50;
inline constexpr int kStrExitQuestion = 81;
inline constexpr int kStrSelectDestination = 83;
inline constexpr int kStrExamine = 3223;
inline constexpr int kStrExamineTitle = 9100;

// Puzzles and special screens.
inline constexpr int kStrExit = 29;
inline constexpr int kStrOk = 32;
inline constexpr int kStrAlarmDeactivated = 33;
inline constexpr int kStrCircuitCompleted = 38;
inline constexpr int kStrIncorrect = 45;
inline constexpr int kStrSequenceRight = 51;
inline constexpr int kStrSequenceWrong = 52;
inline constexpr int kStrScoreLabelFirst = 53;  // "Bonus: " ... "Completion pts: "
inline constexpr int kStrScoreLabelLast = 58;
inline constexpr int kStrSafeCombination = 59;
inline constexpr int kStrEnterPassword = 60;
inline constexpr int kStrTimeRemaining = 61;
inline constexpr int kStrDeleteViewed = 63;
inline constexpr int kStrPrev = 66;
inline constexpr int kStrStrength = 67;
inline constexpr int kStrAmmunition = 68;
inline constexpr int kStrGameOver = 69;
inline constexpr int kStrPassword = 70;
inline constexpr int kStrInvalidPassword = 71;
inline constexpr int kStrPower = 73;
inline constexpr int kStrAm = 74;
inline constexpr int kStrPm = 75;
inline constexpr int kStrSetTime = 76;
inline constexpr int kStrJigsawTip = 77;
inline constexpr int kStrClue = 78;
inline constexpr int kStrClueBackwards = 79;
inline constexpr int kStrVerseClueBase = 300;   // + 10 n: the run of label n's passage
inline constexpr int kStrChessTextFirst = 400;  // the chess screen reads 400-419 (403-410 unused)
inline constexpr int kStrChessLetters = 400;
inline constexpr int kStrCheck = 401;
inline constexpr int kStrCheckmate = 402;
inline constexpr int kStrChessMoveFirst = 411;  // the nine move labels
inline constexpr int kStrChessMoveLast = 419;
inline constexpr int kStrAtmPasswordFirst = 500;  // card n's password is 500 + n
inline constexpr int kStrAtmPasswordLast = 507;
inline constexpr int kStrPhoneRingNumber = 601;
inline constexpr int kStrCredoFirst = 630;  // the five rows of the coded orders
inline constexpr int kStrCredoLast = 634;
inline constexpr int kStrVerseAnswerFirst = 640;  // fields 1-5
inline constexpr int kStrVerseAnswerLast = 644;
inline constexpr int kStrVerseAlternative = 645;  // a second answer of field 5

// Menus and dialogs.
inline constexpr int kStrNoPlayerSelected = 14;
inline constexpr int kStrWarning = 15;
inline constexpr int kStrCurrentPlayer = 16;
inline constexpr int kStrDeletePlayerQuestion = 17;
inline constexpr int kStrTalkingTo = 18;
inline constexpr int kStrGameContinuation = 19;
inline constexpr int kStrOverwriteQuestion = 20;
inline constexpr int kStrDay = 21;
inline constexpr int kStrNoGameSelected = 22;
inline constexpr int kStrNoGameInProgress = 24;
inline constexpr int kStrConflictCaption = 48;
inline constexpr int kStrConflictText = 49;
inline constexpr int kStrDeleteGameQuestion = 80;
inline constexpr int kStrDeleteCaption = 82;
// The play level dialog's explanation: the run from 7100 to the first gap.
inline constexpr int kStrPlayLevelTextFirst = 7100;
inline constexpr int kStrKeyNameFirst = 8000;  // + virtual-key code
inline constexpr int kStrKeyNameLast = 8255;
inline constexpr int kStrHelpTitle = 15000;
inline constexpr int kStrHelpNoFile = 15001;
inline constexpr int kStrHelpNoTopic = 15002;
inline constexpr int kStrDriveError = 15100;
inline constexpr int kStrNoFileName = 15101;
inline constexpr int kStrIllegalFileName = 15102;
inline constexpr int kStrNoFileSelected = 15103;
inline constexpr int kStrPathTooLong = 15104;
inline constexpr int kStrNotice = 16013;
inline constexpr int kStrRestartNotice = 16014;
inline constexpr int kStrSaveFailed = 16060;
inline constexpr int kStrDeleteGameFailed = 16061;
inline constexpr int kStrDeletePlayerFailed = 16062;
inline constexpr int kStrSaveWithoutName = 16063;
inline constexpr int kStrDamagedSave = 16070;
inline constexpr int kStrUnreadablePlayer = 16071;
inline constexpr int kStrReservedName = 16072;
