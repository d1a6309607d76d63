// Root of every C_ class: counts the live objects, which the debug display shows.
#pragma once

extern int g_LiveObjectCount;

class C_BaseObject {
 public:
  C_BaseObject() : number_(++g_LiveObjectCount) {}
  virtual ~C_BaseObject() { --g_LiveObjectCount; }
  C_BaseObject(const C_BaseObject&) = delete;
  C_BaseObject& operator=(const C_BaseObject&) = delete;

  // The live count at construction; not unique over the run.
  int Number() const { return number_; }

 private:
  int number_;
};
