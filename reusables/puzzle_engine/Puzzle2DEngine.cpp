#include "reusables/puzzle_engine/Puzzle2DEngine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>

#include "runtime/bitmap_ops.h"
#include "runtime/input.h"
#include "runtime/random.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "runtime/tween.h"

namespace puzzle {

namespace {

// The rectangle a dragged piece's centre is held in, in the pieces layer.
const rt::Rect kDragBounds = rt::Rect::of(-200, 0, 1000, 800);
// Size of the preview frame on the board.
constexpr double kPreviewSide = 140;
// Before the debug trace line written when the release handling fails.
const char* const kTracePrefix = "[Puzzle2DEngine] ";

std::string cellName(const char* kind, int i, int j) {
  return std::string(kind) + std::to_string(i) + "_" + std::to_string(j);
}

// The width the container will have once the S-wide picture stands at its origin.
double boardWidth(const rt::Container& c, double S) {
  rt::Rect box = c.contentBounds().united(rt::Rect::of(0, 0, S, S));
  return c.matrix().mapRect(box).w;
}

}  // namespace

bool containerFitsBoard(const rt::Container& container, double S) {
  return std::abs(boardWidth(container, S) - S) < 1e-9;
}

rt::Filter Puzzle2DEngine::socketRestGlow() { return rt::Filter::glow(0x000080, 0.5, 10, 2, 2, 3, true); }
rt::Filter Puzzle2DEngine::socketHighlightGlow() { return rt::Filter::glow(0x000080, 1, 10, 10, 2, 3, true); }
rt::Filter Puzzle2DEngine::pieceHoverGlow() { return rt::Filter::glow(0x33CCFF, 1, 10, 10, 2, 3, true); }
rt::Filter Puzzle2DEngine::pieceBevel() {
  return rt::Filter::bevel(2, 45, 0xFFFFFF, 1, 0x000000, 1, 5, 5, 1, 1, true);
}

// ------------------------------------------------------------------ construction

std::shared_ptr<Puzzle2DEngine> Puzzle2DEngine::create(const PuzzleInitializer& settings) {
  std::shared_ptr<Puzzle2DEngine> e(new Puzzle2DEngine());
  e->build(settings);
  return e;
}

Puzzle2DEngine::~Puzzle2DEngine() {
  if (spreadPiecesTimer) spreadPiecesTimer->cancel();
  if (rt::Runtime::exists()) rt::R().stage().removeListenersOf(this);
  if (settings_.containerMC) settings_.containerMC->removeListenersOf(this);
  for (auto& p : pieceList_)
    if (auto tale = p->getChildByName("taleImage")) tale->removeListenersOf(this);
}

void Puzzle2DEngine::validate(const PuzzleInitializer& s) {
  for (const auto& f : PuzzleInitializer::fields())
    if (!f.holdsValue(s)) throw PuzzleError(std::string("Puzzle2dEngine.") + f.name + " is required and missing!");
  const double n = s.gridSize;
  bool ok = std::isfinite(n) && n >= 1 && n == std::floor(n);
  if (ok) ok = std::round(boardWidth(*s.containerMC, s.puzzleDisplayAreaSize) / n) >= 2;
  if (!ok) throw PuzzleError("Puzzle2dEngine.gridSize is invalid!");
}

void Puzzle2DEngine::build(const PuzzleInitializer& s) {
  // 1. The board's one tab shape: circle 1/4, square 1/2, diamond 1/4.
  shapeGenerator = kShapeDrawers[rt::R().random().roundIn(0, 2)];
  // 2. Nothing is added to the container before the record has passed.
  validate(s);
  // An editor container must be empty and unscaled, or the cut misses the picture.
  assert(containerFitsBoard(*s.containerMC, s.puzzleDisplayAreaSize));
  // 3. The settings_.
  settings_ = s;
  settings_.creatorObject = nullptr;
  creatorObject = s.creatorObject;
  gridSize = static_cast<int>(s.gridSize);
  // 4. to 7.
  buildGrid();
  disableGamePlay();
  spreadPieces();
  buildPreview();
}

void Puzzle2DEngine::listen(rt::DisplayObject& node, const std::string& type,
                            void (Puzzle2DEngine::*fn)(rt::Event&)) {
  std::weak_ptr<Puzzle2DEngine> weak = weak_from_this();
  node.addListener(type, rt::ListenerKey(this, type), [weak, fn](rt::Event& e) {
    if (auto self = weak.lock()) ((*self).*fn)(e);
  });
}

void Puzzle2DEngine::buildGrid() {
  const int n = gridSize;
  const double S = settings_.puzzleDisplayAreaSize;
  grid_ = std::make_shared<rt::Clip>();
  grid_->setName("puzzle_grid");
  settings_.containerMC->addChild(grid_);
  pieces_ = std::make_shared<rt::Clip>();
  pieces_->setName("puzzle_pieces");
  settings_.containerMC->addChild(pieces_);

  image_ = settings_.imageMCClass.create();
  const double w0 = image_->width();
  image_->setName("puzzle_image");
  settings_.containerMC->addChild(image_);
  image_->setVisible(false);
  image_->setWidth(S);
  image_->setHeight(S);

  const int side = static_cast<int>(S);
  imageBitmap = std::make_shared<rt::Surface>(side, side, false, 0xFFFFFFFF);
  const double B = settings_.containerMC->width();
  if (w0 > 0) rt::drawInto(*imageBitmap, *image_, rt::Matrix::scale(B / w0, B / w0), true);
  taleSize = static_cast<int>(std::round(B / n));

  sockets_.assign(static_cast<size_t>(n * n), nullptr);
  pieceList_.assign(static_cast<size_t>(n * n), nullptr);
  int index = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) buildSocket(i, j, index++);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) buildPiece(i, j);

  for (auto& s : sockets_) s->setFilters({socketRestGlow()});
  lastHilitedSocket = nullptr;
  listen(*settings_.containerMC, rt::ev::kRollOver, &Puzzle2DEngine::onContainerOver);
  listen(*settings_.containerMC, rt::ev::kRollOut, &Puzzle2DEngine::onContainerOut);
}

void Puzzle2DEngine::buildSocket(int i, int j, int index) {
  const int T = taleSize;
  auto s = std::make_shared<PuzzleSocket>();
  s->setName(cellName("socket_", i, j));
  grid_->addChild(s);
  s->rowIndex = i;
  s->columnIndex = j;
  s->setPosition((i - 1) * T, (j - 1) * T);
  const Ears ears = getEars(i, j);
  s->addChild(std::make_shared<rt::Bitmap>(socketImage(T, settings_.backgroundColor, ears, shapeGenerator)));
  for (const SideEar& e : ears) {
    if (e.ear != Ear::Out) continue;
    auto tab = std::make_shared<rt::Shape>();
    tab->setName("earMC_" + std::to_string(index));
    drawTab(tab->graphics(), e.side, T, settings_.backgroundColor & 0xFFFFFFu, shapeGenerator);
    s->addChild(tab);
  }
  sockets_[static_cast<size_t>((i - 1) * gridSize + (j - 1))] = s;
}

void Puzzle2DEngine::buildPiece(int i, int j) {
  const int T = taleSize;
  const double r = earRadius(T);
  const auto& sock = socket(i, j);
  const int W = static_cast<int>(std::floor(sock->width()));
  const int H = static_cast<int>(std::floor(sock->height()));
  const Ears ears = getEars(i, j);
  const double ox = hasTab(ears, Side::Left) ? r : 0;
  const double oy = hasTab(ears, Side::Top) ? r : 0;
  // The copy starts on the nearest whole pixel; the mask and the picture's place follow that
  // start so the outline and the picture stay in register. (Rounding down instead would push
  // the outline up to a pixel beyond the far edge of the W by H picture and cut it off there.)
  const int srcX = static_cast<int>(std::lround((i - 1) * T - ox));
  const int srcY = static_cast<int>(std::lround((j - 1) * T - oy));
  const double dx = (i - 1) * T - srcX, dy = (j - 1) * T - srcY;

  rt::Surface mask(W, H, true, 0);
  rt::drawInto(mask, *sock, rt::Matrix::translate(dx, dy), true);
  auto picture = std::make_shared<rt::Surface>(W, H, true, 0);
  rt::copyWithAlpha(*picture, *imageBitmap, rt::Rect::of(srcX, srcY, W, H), mask);

  auto p = std::make_shared<PuzzlePiece>();
  p->setName(cellName("piece_", i, j));
  pieces_->addChild(p);
  p->rowIndex = i;
  p->columnIndex = j;
  p->setPosition((i - 1) * T + T / 2.0, (j - 1) * T + T / 2.0);
  auto tale = std::make_shared<rt::Clip>();
  tale->setName("taleImage");
  p->addChild(tale);
  auto holder = std::make_shared<rt::Clip>();
  holder->setName("bitmap");
  holder->setPosition(-(T / 2.0 + dx), -(T / 2.0 + dy));
  holder->setFilters({pieceBevel()});
  tale->addChild(holder);
  holder->addChild(std::make_shared<rt::Bitmap>(picture, true));
  pieceList_[static_cast<size_t>((i - 1) * gridSize + (j - 1))] = p;

  listen(*tale, rt::ev::kRollOver, &Puzzle2DEngine::onTaleOver);
  listen(*tale, rt::ev::kRollOut, &Puzzle2DEngine::onTaleOut);
  listen(*tale, rt::ev::kPointerDown, &Puzzle2DEngine::onTalePress);
  listen(*tale, rt::ev::kPointerUp, &Puzzle2DEngine::onTaleRelease);
}

void Puzzle2DEngine::buildPreview() {
  preview_ = settings_.previewContainer.create();
  const double pw = preview_->width(), ph = preview_->height();
  preview_->setName("chenar_preview");
  preview_->setWidth(kPreviewSide);
  preview_->setHeight(kPreviewSide);
  preview_->setPosition(settings_.previewPosition->x, settings_.previewPosition->y);
  auto small = settings_.imageMCClass.create();
  small->setName("puzzle_preview");
  small->setWidth(pw - 5);
  small->setHeight(ph - 6);
  small->setPosition(2, 3);
  preview_->addChild(small);
  settings_.containerMC->addChild(preview_);
  settings_.containerMC->swapChildren(preview_, pieces_);
}

// ------------------------------------------------------------------ lookups

std::shared_ptr<PuzzleSocket> Puzzle2DEngine::socket(int i, int j) const {
  if (i < 1 || j < 1 || i > gridSize || j > gridSize) return nullptr;
  return sockets_[static_cast<size_t>((i - 1) * gridSize + (j - 1))];
}

std::shared_ptr<PuzzlePiece> Puzzle2DEngine::piece(int i, int j) const {
  if (i < 1 || j < 1 || i > gridSize || j > gridSize) return nullptr;
  return pieceList_[static_cast<size_t>((i - 1) * gridSize + (j - 1))];
}

std::shared_ptr<PuzzlePiece> Puzzle2DEngine::pieceOf(rt::Event& e) const {
  rt::DisplayObject* tale = e.currentObject();
  if (!tale || !tale->parent()) return nullptr;
  auto* p = dynamic_cast<PuzzlePiece*>(tale->parent());
  if (!p) return nullptr;
  return std::static_pointer_cast<PuzzlePiece>(p->shared_from_this());
}

bool Puzzle2DEngine::pieceMatchesSocket(const PuzzlePiece& p, const PuzzleSocket& s) const {
  return earsMatch(getEars(p.rowIndex, p.columnIndex), getEars(s.rowIndex, s.columnIndex));
}

bool Puzzle2DEngine::checkPuzzleUnpuzzled() const {
  for (int i = 1; i <= gridSize; ++i)
    for (int j = 1; j <= gridSize; ++j)
      if (socket(i, j)->pieceMC != piece(i, j)) return false;
  return true;
}

void Puzzle2DEngine::raise(const std::string& type) {
  rt::Event e(type);
  dispatch(e);
}

// ------------------------------------------------------------------ spread

void Puzzle2DEngine::spreadPieces() {
  spreadingPiecesCurrentHIndex = 1;
  spreadingPiecesCurrentVIndex = 0;
  spreadStep();
}

void Puzzle2DEngine::spreadStep() {
  int& col = spreadingPiecesCurrentHIndex;
  int& row = spreadingPiecesCurrentVIndex;
  if (row < gridSize) {
    ++row;
  } else if (col < gridSize) {
    ++col;
    row = 1;
  } else {
    return;
  }
  auto p = piece(col, row);
  // A piece the player has already taken stays where the player put it.
  if (p && !p->taken_) {
    rt::Random& rnd = rt::R().random();
    const double b = 450.0 * rnd.roundIn(0, 1);
    const double u = rnd.roundIn(0, 50);
    const double v = rnd.roundIn(0, 300);
    const rt::Point to = wholeOnStage(*p, {b + u - 50, 60 + v});
    rt::tween::to(p, 0.01, {.x = to.x, .y = to.y});
  }
  std::weak_ptr<Puzzle2DEngine> weak = weak_from_this();
  spreadPiecesTimer = rt::after(spreadPiecesDelay, [weak] {
    if (auto self = weak.lock()) self->spreadStep();
  });
}

// ------------------------------------------------------------------ hover and highlight

void Puzzle2DEngine::onTaleOver(rt::Event& e) {
  if (!gamePlayEnabled) return;
  auto p = pieceOf(e);
  if (!p || p->name() == rollOverTaleName) return;
  rollOverTaleName = p->name();
  if (!pieceDragging) e.currentObject()->setFilters({pieceHoverGlow()});
}

void Puzzle2DEngine::onTaleOut(rt::Event& e) {
  if (!gamePlayEnabled) return;
  rollOverTaleName = "none";
  e.currentObject()->setFilters({});
}

void Puzzle2DEngine::onContainerOver(rt::Event&) {
  if (!gamePlayEnabled) return;
  followingMoves_ = true;
  std::weak_ptr<Puzzle2DEngine> weak = weak_from_this();
  rt::R().stage().addListener(rt::ev::kPointerMove, rt::ListenerKey(this, "highlight"), [weak](rt::Event&) {
    if (auto self = weak.lock()) self->highlightPass();
  });
}

void Puzzle2DEngine::stopFollowingMoves() {
  followingMoves_ = false;
  rt::R().stage().removeListener(rt::ev::kPointerMove, rt::ListenerKey(this, "highlight"));
}

void Puzzle2DEngine::onContainerOut(rt::Event&) {
  if (!gamePlayEnabled) return;
  stopFollowingMoves();
  if (lastHilitedSocket) lastHilitedSocket->setFilters({socketRestGlow()});
  lastHilitedSocket = nullptr;
  highlightPass();
}

void Puzzle2DEngine::highlightPass() {
  if (!gamePlayEnabled) return;
  const rt::Stage& st = rt::R().stage();
  for (int i = 1; i <= gridSize; ++i) {
    for (int j = 1; j <= gridSize; ++j) {
      auto s = socket(i, j);
      if (s == lastHilitedSocket || !s->getBounds(nullptr).contains(st.pointerX(), st.pointerY())) continue;
      if (lastHilitedSocket) lastHilitedSocket->setFilters({socketRestGlow()});
      s->setFilters({socketHighlightGlow()});
      lastHilitedSocket = s;
    }
  }
}

// ------------------------------------------------------------------ drag, release, snap

void Puzzle2DEngine::startDragging(const std::shared_ptr<PuzzlePiece>& p) {
  pieceDragging = true;
  pieces_->setChildIndex(p, pieces_->numChildren() - 1);
  rt::startDrag(p, true, kDragBounds);
  raise(PAUSE_ACTIVITY);
}

void Puzzle2DEngine::onTalePress(rt::Event& e) {
  if (!gamePlayEnabled) return;
  auto p = pieceOf(e);
  if (!p) return;
  if (pieceDragging) {
    release(p);
    return;
  }
  for (int i = 1; i <= gridSize; ++i)
    for (int j = 1; j <= gridSize; ++j)
      if (socket(i, j)->pieceMC == p) socket(i, j)->pieceMC = nullptr;
  // From now on the piece is the player's: no spread step or tween moves it any more.
  p->taken_ = true;
  rt::tween::killTweensOf(p);
  startDragging(p);
}

void Puzzle2DEngine::onTaleRelease(rt::Event& e) {
  if (!gamePlayEnabled) return;
  if (auto p = pieceOf(e)) release(p);
}

void Puzzle2DEngine::release(const std::shared_ptr<PuzzlePiece>& p) {
  // Whatever fails in here, the listeners of these events included, ends the handling; the
  // failure goes to the debug trace.
  try {
    pieceDragging = false;
    rt::stopDrag();
    raise(RESUME_ACTIVITY);
    snapDraggedPieceToSocket(p);
    keepOnStage(*p);
    if (checkPuzzleUnpuzzled()) showPuzzleImage();
  } catch (const std::exception& ex) {
    rt::trace(std::string(kTracePrefix) + "release of " + p->name() + " failed: " + ex.what());
  } catch (...) {
    rt::trace(std::string(kTracePrefix) + "release of " + p->name() + " failed");
  }
}

void Puzzle2DEngine::snapDraggedPieceToSocket(const std::shared_ptr<PuzzlePiece>& p) {
  // The probe is worked out in the pieces layer and then tested as a stage point as it is.
  const double px = p->x() + p->width() / 2;
  const double py = p->y() + p->height() / 2;
  const double T = taleSize;
  for (int i = 1; i <= gridSize; ++i) {
    for (int j = 1; j <= gridSize; ++j) {
      auto s = socket(i, j);
      if (!s->getBounds(nullptr).contains(px + 70 - 10 * j, py)) continue;
      // Only the first socket hit in a column counts.
      if (!pieceMatchesSocket(*p, *s)) break;
      p->setPosition(s->x() + T / 2, s->y() + T / 2);
      pieces_->setChildIndex(p, 0);
      // Snapped, even by a release without a drag: the spread leaves it in its socket.
      p->taken_ = true;
      rt::tween::killTweensOf(p);
      auto held = std::dynamic_pointer_cast<PuzzlePiece>(s->pieceMC);
      if (held && held != p) startDragging(held);
      s->pieceMC = p;
      raise(PIECE_SNAP_TO_SOCKET);
      return;
    }
  }
}

// The drag rectangle reaches below the stage (y 800 in the pieces layer): a piece put down
// there could never be pressed again. A piece whose centre lies off the stage is put down with
// its centre on the nearest point of the stage; one on the stage stays where it fell.
void Puzzle2DEngine::keepOnStage(PuzzlePiece& p) {
  rt::Container* layer = p.parent();
  if (!layer) return;
  const rt::Point at = layer->localToGlobal({p.x(), p.y()});
  const rt::Point in{std::clamp(at.x, 0.0, rt::Stage::kWidth), std::clamp(at.y, 0.0, rt::Stage::kHeight)};
  if (in.x == at.x && in.y == at.y) return;
  const rt::Point local = layer->globalToLocal(in);
  p.setPosition(local.x, local.y);
}

// The bands beside the board are wide enough for the small pieces; a big one thrown to the
// band's outer edge would stick out past the stage's side, top or bottom. It lands as close
// to its throw as lets all of it be seen: pulled in just far enough, and no further.
rt::Point Puzzle2DEngine::wholeOnStage(PuzzlePiece& p, rt::Point to) {
  rt::Container* layer = p.parent();
  if (!layer) return to;
  const rt::Rect box = p.getBounds(layer);
  if (box.empty) return to;
  const rt::Point topLeft = layer->localToGlobal({to.x + box.left() - p.x(), to.y + box.top() - p.y()});
  const rt::Point bottomRight = layer->localToGlobal({to.x + box.right() - p.x(), to.y + box.bottom() - p.y()});
  auto pullIn = [](double low, double high, double size) {
    if (high > size) return size - high;
    if (low < 0) return -low;
    return 0.0;
  };
  const double dx = pullIn(topLeft.x, bottomRight.x, rt::Stage::kWidth);
  const double dy = pullIn(topLeft.y, bottomRight.y, rt::Stage::kHeight);
  if (dx == 0 && dy == 0) return to;
  const rt::Point at = layer->localToGlobal(to);
  return layer->globalToLocal({at.x + dx, at.y + dy});
}

void Puzzle2DEngine::showPuzzleImage() {
  image_->setVisible(true);
  grid_->setVisible(false);
  pieces_->setVisible(false);
  raise(PUZZLE_SOLVED);
}

void Puzzle2DEngine::timeExpired() {
  if (pieceDragging) {
    rt::stopDrag();
    pieceDragging = false;
  }
  raise(PAUSE_ACTIVITY);
  disableGamePlay();
  stopFollowingMoves();
}

}  // namespace puzzle
