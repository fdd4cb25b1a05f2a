#pragma once
// The browser's screens above the pads.

#include "libraries/samplebrowser/DJSB_CategoriesViewController.h"
#include "libraries/samplebrowser/DJSB_SamplesViewController.h"
#include "libraries/samplebrowser/DJSB_SharedFolderViewController.h"
