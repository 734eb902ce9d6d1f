// The jigsaw engine: cuts a library picture into an N by N grid of tabbed pieces inside a
// container it is given, builds a matching grid of sockets and a framed preview, scatters the
// pieces beside the board and lets the player drag them into sockets of the same tab pattern.
//
// The engine is never displayed. It owns the board's state and reports through four plain
// events raised on itself (they do not bubble). What it adds to the container, bottom to top
// and above whatever the container held:
//
//   puzzle_grid      socket_<i>_<j> for every cell (column i, row j, from 1)
//   chenar_preview   the preview frame, holding puzzle_preview
//   puzzle_image     the whole picture, S by S at the origin, hidden until the puzzle is solved
//   puzzle_pieces    piece_<i>_<j>, each with taleImage > bitmap > the piece picture
//
// Play is off when construction ends; the caller switches it on. The board is never taken
// down by the engine: it goes with the container.
//
// A failure inside the handling of a release, the listeners of the engine's events included,
// ends that handling; the debug trace gets "[Puzzle2DEngine] release of <piece> failed: ...".
//
// The engine holds the picture and the sockets' and pieces' clips; its pointer listeners hold
// it weakly, and the ones it put on the stage and on the board go with it.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "reusables/puzzle_engine/PuzzleCut.h"
#include "reusables/puzzle_engine/PuzzleInitializer.h"
#include "runtime/clip.h"
#include "runtime/events.h"
#include "runtime/surface.h"
#include "runtime/timer.h"

namespace puzzle {

// Construction stopped: a required setting is missing or the grid size cannot be cut.
class PuzzleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A socket of the grid. Note the names: `rowIndex` holds the column number i and
// `columnIndex` the row number j.
class PuzzleSocket : public rt::Clip {
 public:
  int rowIndex = 0;
  int columnIndex = 0;
  // The piece it holds, or none.
  std::shared_ptr<rt::Clip> pieceMC;
};

// A piece; its registration point is the centre of its cell. `rowIndex` is the column i,
// `columnIndex` the row j.
class PuzzlePiece : public rt::Clip {
 public:
  int rowIndex = 0;
  int columnIndex = 0;
  // The player has taken it or it has snapped into a socket: the spread no longer moves it.
  bool taken_ = false;
};

class Puzzle2DEngine : public rt::EventSource, public std::enable_shared_from_this<Puzzle2DEngine> {
 public:
  static inline const std::string PAUSE_ACTIVITY = "pauseActivity";
  static inline const std::string RESUME_ACTIVITY = "resumeActivity";
  static inline const std::string PIECE_SNAP_TO_SOCKET = "pieceSnapToSocket";
  static inline const std::string PUZZLE_SOLVED = "puzzleSolved";

  // Builds the whole board from the record, leaves play off and starts the spread. Throws
  // PuzzleError, before anything is added to the container, for a missing reference field
  // ("Puzzle2dEngine.<field> is required and missing!") or a grid size that is below 1, not
  // whole, or so large that a cell would be under 2 pixels ("Puzzle2dEngine.gridSize is
  // invalid!").
  static std::shared_ptr<Puzzle2DEngine> create(const PuzzleInitializer& settings);
  ~Puzzle2DEngine() override;
  Puzzle2DEngine(const Puzzle2DEngine&) = delete;
  Puzzle2DEngine& operator=(const Puzzle2DEngine&) = delete;

  void enableGamePlay() { gamePlayEnabled = true; }
  void disableGamePlay() { gamePlayEnabled = false; }
  // The caller's time has run out: a drag under way ends where the piece is (no snap),
  // "pauseActivity" is raised and play is switched off.
  void timeExpired();

  // ---- the settings: a copy of the record, whose creator object it keeps only weakly
  PuzzleInitializer settings_;
  std::weak_ptr<void> creatorObject;
  int gridSize = 0;  // N, checked to be whole

  // ---- the board
  int taleSize = 0;  // T, the side of one cell in whole pixels
  std::shared_ptr<rt::Surface> imageBitmap;
  ShapeDrawer shapeGenerator = nullptr;

  // ---- play
  bool gamePlayEnabled = false;
  bool pieceDragging = false;
  std::string rollOverTaleName = "none";
  std::shared_ptr<PuzzleSocket> lastHilitedSocket;
  int spreadingPiecesCurrentHIndex = 1;
  int spreadingPiecesCurrentVIndex = 0;
  rt::TimerRef spreadPiecesTimer;
  double spreadPiecesDelay = 50;

  // Cell (i, j) of the board, i and j from 1 (null outside it).
  std::shared_ptr<PuzzleSocket> socket(int i, int j) const;
  std::shared_ptr<PuzzlePiece> piece(int i, int j) const;
  Ears getEars(int i, int j) const { return puzzle::getEars(i, j, gridSize); }
  bool pieceMatchesSocket(const PuzzlePiece& p, const PuzzleSocket& s) const;
  // Every socket holds its own piece.
  bool checkPuzzleUnpuzzled() const;

  // The filters the board uses.
  static rt::Filter socketRestGlow();
  static rt::Filter socketHighlightGlow();
  static rt::Filter pieceHoverGlow();
  static rt::Filter pieceBevel();

 private:
  Puzzle2DEngine() = default;
  void build(const PuzzleInitializer& settings);
  static void validate(const PuzzleInitializer& settings);
  void buildGrid();
  void buildSocket(int i, int j, int index);
  void buildPiece(int i, int j);
  void buildPreview();
  void listen(rt::DisplayObject& node, const std::string& type, void (Puzzle2DEngine::*fn)(rt::Event&));

  void spreadPieces();
  void spreadStep();
  rt::Point wholeOnStage(PuzzlePiece& p, rt::Point to);

  void onTaleOver(rt::Event& e);
  void onTaleOut(rt::Event& e);
  void onTalePress(rt::Event& e);
  void onTaleRelease(rt::Event& e);
  void onContainerOver(rt::Event& e);
  void onContainerOut(rt::Event& e);
  void highlightPass();
  void startDragging(const std::shared_ptr<PuzzlePiece>& p);
  void release(const std::shared_ptr<PuzzlePiece>& p);
  void keepOnStage(PuzzlePiece& p);
  void snapDraggedPieceToSocket(const std::shared_ptr<PuzzlePiece>& p);
  void showPuzzleImage();
  void raise(const std::string& type);
  std::shared_ptr<PuzzlePiece> pieceOf(rt::Event& e) const;
  void stopFollowingMoves();

  std::shared_ptr<rt::Clip> grid_, pieces_, image_, preview_;
  std::vector<std::shared_ptr<PuzzleSocket>> sockets_;  // (i, j) at (i - 1) N + (j - 1)
  std::vector<std::shared_ptr<PuzzlePiece>> pieceList_;
  bool followingMoves_ = false;
};

// The container is fit for the board: its width with an S-wide picture in it is S, so the cut
// covers the picture exactly (an empty, unscaled container).
bool containerFitsBoard(const rt::Container& container, double S);

}  // namespace puzzle
