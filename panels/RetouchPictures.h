#pragma once
// The face retouch panels' picker pictures, compiled into the panels as the
// resource "retouchpictures"; call before loading one. Any thread.

void initRetouchPictures();
